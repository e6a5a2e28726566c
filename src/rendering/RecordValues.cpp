/*
 * Reads stored docx records and raw attributes into plain values for rendering, and builds the
 * header paragraph of a comment. The functions keep no state, and most of them answer a missing
 * record or an unusable value with nothing instead of a default. Typed and generic forms of a
 * property meet in the same code: a generic border is first read into a typed side, and numbers
 * from named children go through the same strict parser as any other stored number.
 */
#include "rendering/RecordValues.h"

#include "docx/core/ChildOrder.h"
#include "docx/core/GenericElement.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/Shd.h"
#include "docx/elements/numbering/LvlText.h"
#include "xml/Escape.h"

#include <charconv>

namespace quarvel::rendering::values {

std::span<docx::Element const> children(docx::Element const& element)
{
    if (auto list = element.children())
        return *list;
    // An element that keeps no child list looks like one with an empty list, so callers can loop
    // without a test.
    return {};
}

AlternateBranches alternate_branches(docx::Element const& alternate_content)
{
    AlternateBranches branches;
    for (auto const& branch : children(alternate_content)) {
        // The first branch of each kind is kept and later ones are ignored. The pointers lead into
        // the given element and last no longer than its children do.
        if (!branches.choice && branch.is(docx::Kind::McChoice))
            branches.choice = &branch;
        if (!branches.fallback && branch.is(docx::Kind::McFallback))
            branches.fallback = &branch;
    }
    return branches;
}

std::optional<stdx::Color> colour(docx::HexColor const& value)
{
    if (value.is_auto)
        return std::nullopt;
    return value.color;
}

std::optional<stdx::Color> colour(docx::Typed<docx::HexColor> const& field)
{
    // A field without a value and an automatic colour both end as nothing; callers cannot tell
    // them apart.
    auto value = field.value();
    if (!value)
        return std::nullopt;
    return colour(*value);
}

std::string plain(std::string_view stored)
{
    // Each XML escape begins with an ampersand, so text without one is copied as it stands; "a
    // &amp; b" takes the longer way and becomes "a & b".
    if (stored.find('&') == std::string_view::npos)
        return std::string(stored);
    return xml::unescape(stored);
}

std::string_view text_of(docx::T const& text)
{
    // The view borrows the record's text: it must not outlive the record or a change of its text.
    return text.text;
}

std::string_view text_of(docx::DelText const& text)
{
    return text.text;
}

std::optional<std::string> level_text(docx::Lvl const& level)
{
    auto const* text = level.lvl_text();
    // A level without the element gives nothing, which differs from an element whose text is
    // empty.
    if (!text)
        return std::nullopt;
    return plain(text->val.text());
}

namespace {

docx::R coloured_run(std::string text, stdx::Color color)
{
    docx::R run;
    // The false says the colour is not automatic; otherwise `colour` would ignore it.
    run.ensure_rpr().set(docx::Color::with_val(docx::HexColor { false, color }));
    run.add_text(std::move(text));
    return run;
}

}

docx::P comment_header_paragraph(std::string author, std::optional<std::string> date)
{
    docx::P paragraph;
    // A comment without an author's name shows its date alone.
    bool const named = author.find_first_not_of(" \t") != std::string::npos;
    // The author is moved away here, so `named` has to be worked out beforehand; the date run
    // still needs it.
    if (named)
        paragraph.add_run(coloured_run(std::move(author), stdx::Color { 0x37, 0x94, 0xff, 0xff }));
    // Author "Editor" with date "Monday" gives the runs "Editor" and " on Monday"; a blank author
    // gives "Monday" alone, and with neither the paragraph has no runs.
    if (date)
        paragraph.add_run(coloured_run(named ? " on " + *date : *date, stdx::Color { 0x64, 0x64, 0x64, 0xff }));
    return paragraph;
}

std::optional<TableMeasure> measure(docx::TableWidth const* width)
{
    if (!width)
        return std::nullopt;
    return TableMeasure { width->width(), width->unit() };
}

std::optional<BorderValues> border_values(docx::BorderSide const* side)
{
    if (!side)
        return std::nullopt;
    // An automatic colour becomes nothing, and a missing space counts as 0.
    return BorderValues { side->line(), side->width(), colour(side->color), side->space.value_or(0) };
}

std::optional<BorderValues> generic_border(docx::Element const* element)
{
    auto const* generic = element ? element->generic() : nullptr;
    if (!generic)
        return std::nullopt;
    // Attributes that are absent leave their fields as a new side has them, so a border with only
    // some of them is still read.
    docx::BorderSide side;
    if (auto value = generic->attribute("w:val"))
        side.val = docx::Typed<docx::ST_Border>::read(*value);
    if (auto value = generic->attribute("w:color"))
        side.color = docx::Typed<docx::HexColor>::read(*value);
    if (auto value = generic->attribute("w:sz"))
        side.sz = docx::Typed<docx::EighthPointMeasure>::read(*value);
    if (auto value = generic->attribute("w:space"))
        side.space = docx::Typed<uint32_t>::read(*value);
    return border_values(&side);
}

std::optional<std::string_view> named_attribute(std::span<docx::Element const> children, std::string_view name, std::string_view attribute)
{
    auto const* child = docx::last_named(children, name);
    auto const* generic = child ? child->generic() : nullptr;
    return generic ? generic->attribute(attribute) : std::nullopt;
}

std::optional<int64_t> named_number(std::span<docx::Element const> children, std::string_view name, std::string_view attribute)
{
    return stored_number(named_attribute(children, name, attribute));
}

std::optional<int64_t> stored_number(std::optional<std::string_view> stored)
{
    if (!stored)
        return std::nullopt;
    int64_t value = 0;
    auto const* end = stored->data() + stored->size();
    // The whole text must be a number that fits: "-5" gives -5, while "12pt", "+5", " 5", an empty
    // text or an overflow give nothing.
    auto result = std::from_chars(stored->data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<stdx::Color> shading_fill(std::span<docx::Element const> properties)
{
    // Searched from the end, so the last shading decides alone; an earlier one is not consulted
    // even when the last gives no colour.
    for (size_t i = properties.size(); i-- > 0;) {
        auto const* shading = properties[i].as<docx::Shd>();
        if (!shading)
            continue;
        auto const pattern = attribute(shading->val);
        // Other patterns mix two colours, so the fill alone would not stand for them.
        if (pattern != docx::ST_Shd::Nil && pattern != docx::ST_Shd::Clear && pattern != docx::ST_Shd::Solid)
            return std::nullopt;
        return colour(shading->fill);
    }
    return std::nullopt;
}

std::vector<uint32_t> grid_widths(docx::TblGrid const& grid)
{
    std::vector<uint32_t> widths;
    for (auto const* column : grid.columns())
        widths.push_back(column->width());
    return widths;
}

std::optional<RowHeight> row_height(docx::TrHeight const* height)
{
    // A record that has a rule but no height is treated like a missing one.
    if (!height || !height->height())
        return std::nullopt;
    return RowHeight { *height->height(), height->rule() };
}

std::optional<docx::ST_VerticalJc> vertical_alignment(docx::VAlign const* alignment)
{
    return alignment ? alignment->val.value() : std::nullopt;
}

}
