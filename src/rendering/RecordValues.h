#pragma once

#include "docx/core/Borders.h"
#include "docx/core/Element.h"
#include "docx/core/GenericBuilder.h"
#include "docx/core/Kind.h"
#include "docx/core/Measures.h"
#include "docx/core/Typed.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/TableWidth.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/T.h"
#include "docx/elements/settings/Settings.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TrPr.h"
#include "docx/parts/NoteInsertion.h"
#include "stdx/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What layout reads of the document's records, in one place, so that a change to how records
// hold their values touches only these helpers.
namespace quarvel::rendering::values {

// Whether a toggle property (w:b, w:keepLines, w:titlePg, ...) is present and on: present
// without a value, or with a value that does not switch it off.
template<typename Leaf>
bool is_on(Leaf const* leaf)
{
    return leaf && docx::toggle_is_on(leaf->val);
}

// A toggle's state when it is present; nothing when absent.
template<typename Leaf>
std::optional<bool> toggle(Leaf const* leaf)
{
    if (!leaf)
        return std::nullopt;
    return docx::toggle_is_on(leaf->val);
}

// A value as layout reads it: a length as its whole number of the attribute's unit, any
// other value as it is.
template<typename Value>
struct Plain {
    using Type = Value;
    static Value of(Value value) { return value; }
};
template<docx::MeasureUnit unit, typename Integer>
struct Plain<docx::Measure<unit, Integer>> {
    using Type = Integer;
    static Integer of(docx::Measure<unit, Integer> measure) { return measure.value; }
};

// The understood value of a typed attribute; nothing when absent or not understood.
template<typename Value>
std::optional<typename Plain<Value>::Type> attribute(docx::Typed<Value> const& field)
{
    auto value = field.value();
    if (!value)
        return std::nullopt;
    return Plain<Value>::of(*value);
}

// Whether an optional typed attribute is present (read or not).
template<typename Value>
bool has_attribute(docx::Typed<Value> const& field)
{
    return field.present();
}

// The understood w:val of a one-value leaf; nothing without the leaf or a readable value.
template<typename Leaf>
auto val(Leaf const* leaf) -> decltype(attribute(leaf->val))
{
    if (!leaf)
        return std::nullopt;
    return attribute(leaf->val);
}

// Whether a one-value leaf carries a w:val at all (read or not).
template<typename Leaf>
bool has_val(Leaf const* leaf)
{
    return leaf && leaf->val.present();
}

// The child list of an element; empty for a leaf kind.
std::span<docx::Element const> children(docx::Element const&);

// The first mc:Choice and the first mc:Fallback of an alternate content, each or both absent.
struct AlternateBranches {
    docx::Element const* choice { nullptr };
    docx::Element const* fallback { nullptr };
};
AlternateBranches alternate_branches(docx::Element const& alternate_content);

// A colour that is not auto.
std::optional<stdx::Color> colour(docx::HexColor const&);
std::optional<stdx::Color> colour(docx::Typed<docx::HexColor> const&);

// A stored text (escaped, as written in the file) as plain text.
std::string plain(std::string_view stored);

// The text of a w:t or a w:delText.
std::string_view text_of(docx::T const&);
std::string_view text_of(docx::DelText const&);

// Whether a note is the section's separator line: w:type "separator", whatever its id (older
// files number it 0, later ones -1), or an untyped note of id -1, the id Word gives it.
template<typename Note>
bool is_separator_note(Note const& note)
{
    auto type = note.type();
    return type ? *type == docx::ST_FtnEdn::Separator : note.id() == -1;
}

// Whether a note is no note of the text: a separator, a continuation separator or a
// continuation notice, or an untyped note of id -1. A w:type of another word reads as normal.
template<typename Note>
bool is_separator_kind_note(Note const& note)
{
    auto type = note.type();
    return type ? *type != docx::ST_FtnEdn::Normal : note.id() == -1;
}

// The label text of a list level (plain): empty for a w:lvlText without a value, nothing
// without w:lvlText.
std::optional<std::string> level_text(docx::Lvl const&);

// A table measure (w:tblW, w:tblInd, w:tcW, a cell margin side): w:w in twips for dxa, in
// fiftieths of a percent for pct.
struct TableMeasure {
    float w { 0 };
    docx::ST_TblWidth type { docx::ST_TblWidth::Dxa };
};
std::optional<TableMeasure> measure(docx::TableWidth const*);
// The side of a kind (TblCellMarTop, ...) of a set of cell margins; nothing when absent.
template<typename Margins>
std::optional<TableMeasure> margin_side(Margins const* margins, docx::Kind kind)
{
    return margins ? measure(margins->side(kind)) : std::nullopt;
}
// The left and right margin of a cell that neither it nor its table gives (word processors').
inline constexpr double default_cell_margin_twips = 108;
// A cell's margin on one side, in twips: the cell's (by `kind`, else by `alias`, its start or
// end), else its table's, else `fallback`; a side not given in twips is none.
template<typename CellMargins, typename TableMargins>
double cell_margin_twips(CellMargins const* cell, TableMargins const* table, docx::Kind kind, std::optional<docx::Kind> alias, double fallback)
{
    auto side = margin_side(cell, kind);
    if (!side && alias)
        side = margin_side(cell, *alias);
    if (!side)
        side = margin_side(table, kind);
    if (!side && alias)
        side = margin_side(table, *alias);
    if (!side)
        return fallback;
    return side->type == docx::ST_TblWidth::Dxa ? double(side->w) : 0.0;
}

// A border side as layout reads it: its style, its w:sz in eighths of a point when given, its
// colour unless auto.
struct BorderValues {
    docx::ST_Border style { docx::ST_Border::Single };
    std::optional<uint32_t> size;
    std::optional<stdx::Color> color;
    // The distance to the text in points (paragraph and page borders).
    uint32_t space { 0 };
};
// The side of a kind (TblBordersTop, InsideH, ...) of a border set; nothing when absent.
std::optional<BorderValues> border_values(docx::BorderSide const*);
// A border side the model keeps by name (w:between, w:bar of a paragraph's borders).
std::optional<BorderValues> generic_border(docx::Element const*);
// A stored attribute read as a whole decimal number ("-" allowed); nothing when absent or not one.
std::optional<int64_t> stored_number(std::optional<std::string_view>);
// The attribute of the last child of that name, read as a whole number; nothing when there is
// no such child or attribute, or it is not a number ("w:gridBefore", "w:tblCellSpacing" ...).
std::optional<int64_t> named_number(std::span<docx::Element const> children, std::string_view name, std::string_view attribute = "w:val");
// The attribute of the last child of that name, as stored; nothing when absent.
std::optional<std::string_view> named_attribute(std::span<docx::Element const> children, std::string_view name, std::string_view attribute = "w:val");
// The side of a kind of a border set (a table's, a cell's); null when absent.
template<typename Borders>
docx::BorderSide const* side_of(Borders const* borders, docx::Kind kind)
{
    return borders ? borders->side(kind) : nullptr;
}
template<typename Borders>
std::optional<BorderValues> border_side(Borders const* borders, docx::Kind kind)
{
    return border_values(side_of(borders, kind));
}

// The fill of the w:shd among a property list's children: the w:fill colour of a shading
// whose w:val is nil, clear or solid; nothing otherwise.
std::optional<stdx::Color> shading_fill(std::span<docx::Element const> properties);

// The widths of a table grid's columns in twips.
std::vector<uint32_t> grid_widths(docx::TblGrid const&);

// A row's w:trHeight: its height in twips and its rule (nothing when w:hRule is absent).
struct RowHeight {
    uint32_t twips { 0 };
    std::optional<docx::ST_LineSpacingRule> rule;
};
std::optional<RowHeight> row_height(docx::TrHeight const*);

// A cell's w:vAlign; nothing when absent.
std::optional<docx::ST_VerticalJc> vertical_alignment(docx::VAlign const*);

// The paragraph built for a comment's header line: a run with the author in #3794FF, then,
// when `date` is given, a run with " on " and the date in #646464; without an author's name
// (empty or blank) the date alone.
docx::P comment_header_paragraph(std::string author, std::optional<std::string> date);

}
