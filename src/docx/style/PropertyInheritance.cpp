/*
 * Fills gaps in run, paragraph and table properties from a second set: what the target has stays,
 * and what it lacks is cloned from the source. Callers that layer several sources must therefore
 * pass the nearest first. Many properties move as whole children through fill_children(), while
 * fonts, numbering, tabs, indentation, spacing and table borders merge part by part. A kind that
 * is in no list and has no merge of its own is not inherited.
 */
#include "docx/style/PropertyInheritance.h"

#include "docx/core/Borders.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/table/TblPr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

namespace quarvel::docx {

namespace {

// Copies the source's last child of each of `kinds` that the target has none of, with one pass
// over each side's children: run properties are filled for every run of a document on each
// layout.
template<typename Container, size_t count>
void fill_children(Container& target, Container const& source, std::array<Kind, count> const& kinds)
{
    // `1u << count` is defined only for a count below the mask's 32 bits.
    static_assert(count < 32);
    auto index_of = [&](Kind kind) {
        for (size_t i = 0; i < count; ++i) {
            if (kinds[i] == kind)
                return int(i);
        }
        return -1;
    };
    // One bit for each kind still wanted: three kinds start as 0b111, and a target holding the
    // second leaves 0b101.
    uint32_t missing = (1u << count) - 1;
    for (auto const& child : target.children) {
        if (int const i = index_of(child.kind()); i >= 0)
            missing &= ~(1u << i);
    }
    // Going backwards meets the source's last child of a kind first; clearing its bit then keeps
    // earlier duplicates out.
    for (size_t c = source.children.size(); c-- > 0 && missing;) {
        Element const& child = source.children[c];
        int const i = index_of(child.kind());
        if (i < 0 || !(missing & (1u << i)))
            continue;
        missing &= ~(1u << i);
        target.set_child(child.clone());
    }
}

template<typename Field>
void fill(Field& target, Field const& source)
{
    if (!target.present() && source.present())
        target = source;
}

// A font name and its theme counterpart count as one slot: a target with just a name keeps it and
// takes no theme from the source, which would otherwise compete with it. When the source has both,
// the theme is taken and the name dropped.
template<typename Name, typename Theme>
void fill_font_slot(Name& name, Theme& theme, Name const& source_name, Theme const& source_theme)
{
    if (name.present() || theme.present())
        return;
    if (source_theme.present())
        theme = source_theme;
    else if (source_name.present())
        name = source_name;
}

void fill_fonts(RFonts& target, RFonts const& source)
{
    fill_font_slot(target.ascii, target.ascii_theme, source.ascii, source.ascii_theme);
    fill_font_slot(target.h_ansi, target.h_ansi_theme, source.h_ansi, source.h_ansi_theme);
    fill_font_slot(target.east_asia, target.east_asia_theme, source.east_asia, source.east_asia_theme);
    fill_font_slot(target.cs, target.cs_theme, source.cs, source.cs_theme);
}

void fill_numbering(PPr& target, PPr const& source)
{
    auto const* from = source.num_pr();
    if (!from)
        return;
    auto* into = target.num_pr();
    if (!into) {
        target.set_child(Element::make<NumPr>(*from));
        return;
    }
    // The two halves are filled apart: a target with only w:numId 3 and a source with w:ilvl 1 and
    // w:numId 7 end as w:numId 3, w:ilvl 1.
    if (!into->ilvl() && from->ilvl())
        into->set_child(last_child(from->children, Kind::Ilvl)->clone());
    if (!into->num_id() && from->num_id())
        into->set_child(last_child(from->children, Kind::NumId)->clone());
}

void fill_indentation(Ind& target, Ind const& source)
{
    fill(target.start, source.start);
    fill(target.left, source.left);
    fill(target.end, source.end);
    fill(target.right, source.right);
    // Hanging and first-line indents exclude each other, so a target with one of them takes only
    // that one's character count from the source, and a target with both takes neither count.
    bool hanging = target.hanging.present();
    bool first_line = target.first_line.present();
    if (hanging && !first_line) {
        fill(target.hanging_chars, source.hanging_chars);
    } else if (first_line && !hanging) {
        fill(target.first_line_chars, source.first_line_chars);
    } else if (!hanging && !first_line) {
        // With neither on the target, a first-line indent in the source wins and its hanging
        // indent is left behind.
        if (source.first_line.present()) {
            target.first_line = source.first_line;
            fill(target.first_line_chars, source.first_line_chars);
        } else {
            fill(target.first_line_chars, source.first_line_chars);
            fill(target.hanging, source.hanging);
            fill(target.hanging_chars, source.hanging_chars);
        }
    }
    fill(target.start_chars, source.start_chars);
}

void fill_spacing(Spacing& target, Spacing const& source)
{
    fill(target.line_rule, source.line_rule);
    fill(target.before, source.before);
    fill(target.after, source.after);
    fill(target.before_lines, source.before_lines);
    fill(target.after_lines, source.after_lines);
    fill(target.before_autospacing, source.before_autospacing);
    fill(target.after_autospacing, source.after_autospacing);
    fill(target.line, source.line);
}

Element empty_tabs()
{
    return Element::make<Tabs>();
}

// Tab stops sort after every other entry, a stop without a position before the others.
int tab_rank(Element const& entry)
{
    auto const* tab = entry.as<Tab>();
    if (!tab)
        return 0;
    return tab->pos.present() ? 2 : 1;
}

int32_t tab_position(Element const& entry)
{
    auto const* tab = entry.as<Tab>();
    return tab ? tab->pos.value_or(SignedTwipsMeasure {}).value : 0;
}

bool same_position(Tab const& a, Tab const& b)
{
    if (a.pos.present() != b.pos.present())
        return false;
    if (!a.pos.present())
        return true;
    // Values are compared when both can be read, so two spellings of one measure match; otherwise
    // the raw text decides.
    if (a.pos.understood() && b.pos.understood())
        return a.pos.value() == b.pos.value();
    return a.pos.text() == b.pos.text();
}

void fill_tabs(PPr& target, PPr const& source)
{
    Element const* from = last_child(source.children, Kind::Tabs);
    if (!from)
        return;
    Element* into = last_child(target.children, Kind::Tabs);
    // The target gains a Tabs element here even if the source's holds no stops.
    if (!into)
        into = &target.set_child(empty_tabs());
    auto source_list = from->children();
    auto* list = into->children_mut();
    if (!source_list || !list)
        return;
    for (auto const& entry : *source_list) {
        auto const* tab = entry.as<Tab>();
        if (!tab)
            continue;
        // `list` grows as stops are added, so this also drops a second source stop at the same
        // position.
        bool taken = std::any_of(list->begin(), list->end(), [&](Element const& held) {
            auto const* other = held.as<Tab>();
            return other && same_position(*other, *tab);
        });
        if (!taken)
            list->push_back(entry.clone());
    }
    // A stable insertion sort: std::stable_sort's buffer is left unconstructed for Element
    // (GCC takes its deleted default constructor for a trivial one).
    auto before = [](Element const& a, Element const& b) {
        int rank_a = tab_rank(a);
        int rank_b = tab_rank(b);
        if (rank_a != rank_b)
            return rank_a < rank_b;
        return rank_a == 2 && tab_position(a) < tab_position(b);
    };
    for (auto it = list->begin(); it != list->end(); ++it) {
        // Entries before `it` are sorted already. With 360 and 1440 there and 720 next,
        // upper_bound gives 1440's place and rotate makes it 360, 720, 1440; equal entries keep
        // their order.
        auto place = std::upper_bound(list->begin(), it, *it, before);
        std::rotate(place, it, it + 1);
    }
}

// `kind` must be the kind of Record, since the results of as() are dereferenced without a test.
template<typename Record>
void fill_fields(PPr& target, PPr const& source, Kind kind, void (*merge)(Record&, Record const&))
{
    auto const* from_element = last_child(source.children, kind);
    if (!from_element)
        return;
    auto* into_element = last_child(target.children, kind);
    if (!into_element) {
        target.set_child(from_element->clone());
        return;
    }
    merge(*into_element->template as<Record>(), *from_element->template as<Record>());
}

}

void inherit_run_properties(RPr& target, RPr const& source)
{
    // Fonts merge slot by slot and so stay out of the list below, where an RFonts on the target
    // would block the source's altogether.
    if (auto const* fonts = source.r_fonts()) {
        if (auto* held = target.r_fonts())
            fill_fonts(*held, *fonts);
        else
            target.set(*fonts);
    }
    static constexpr std::array kinds { Kind::RStyle, Kind::Sz, Kind::SzCs, Kind::Color, Kind::U, Kind::B, Kind::BCs, Kind::Caps, Kind::I, Kind::ICs, Kind::Strike };
    fill_children(target, source, kinds);
}

// A null source leaves an empty slot empty; a source that is there creates the RPr even if it has
// nothing to pass on.
void inherit_run_properties(std::optional<RPr>& slot, RPr const* source)
{
    if (!source)
        return;
    if (!slot)
        slot.emplace();
    inherit_run_properties(*slot, *source);
}

void inherit_paragraph_properties(PPr& target, PPr const& source)
{
    if (auto const* mark = source.r_pr()) {
        if (auto* held = target.r_pr()) {
            inherit_run_properties(*held, *mark);
        } else {
            // Filled rather than copied, so a new mark takes just the fonts and listed kinds, as a
            // held one does.
            RPr filled;
            inherit_run_properties(filled, *mark);
            target.set(std::move(filled));
        }
    }
    fill_numbering(target, source);
    fill_tabs(target, source);
    fill_fields<Ind>(target, source, Kind::Ind, &fill_indentation);
    fill_fields<Spacing>(target, source, Kind::Spacing, &fill_spacing);
    static constexpr std::array kinds { Kind::PStyle, Kind::Jc, Kind::ContextualSpacing, Kind::PageBreakBefore, Kind::SectPr, Kind::PBdr, Kind::Shd };
    fill_children(target, source, kinds);
}

void inherit_table_properties(TblPr& target, TblPr const& source)
{
    // The table's own border sides, and the style's where the table says nothing of a side.
    if (auto const* style_borders = source.tbl_borders(); style_borders && target.tbl_borders()) {
        // A table with only a top border and a style with top and bottom end with the table's top
        // and the style's bottom. A target without borders takes the whole set in the loop below.
        TblBorders& borders = target.ensure_tbl_borders();
        for (auto const& side : style_borders->children) {
            if (as_border_side(side) && !last_child(borders.children, side.kind()))
                borders.insert_child(side.clone());
        }
    }
    for (Kind kind : { Kind::TblStyle, Kind::TblBorders, Kind::TblCellMar }) {
        if (last_child(target.children, kind))
            continue;
        if (auto const* child = last_child(source.children, kind))
            target.set_child(child->clone());
    }
    auto const* width = source.tbl_w();
    auto const* held = target.tbl_w();
    // A held width without a type counts as unset and is replaced whole.
    if (width && (!held || !held->type.present()))
        target.set_child(Element::make<TblW>(*width));
}

}
