#include "cursor/ops/FormatOps.h"

#include "cursor/CursorFormatting.h"
#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "cursor/ops/Insert.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Sections.h"

#include <algorithm>

namespace quarvel::cursor {

namespace {

// Turns a removal into a written "off" where the property is on only through a style.
void write_off_where_styled(PatchField& field, docx::Kind kind, docx::RPr const& own, docx::RPr const& effective)
{
    if (field.action() != PatchField::Action::Remove)
        return;
    auto const* mine = docx::last_child(own.children, kind);
    auto const* in_effect = docx::last_child(effective.children, kind);
    bool const on_by_style = in_effect && values::toggle_is_on(*in_effect) && !(mine && values::toggle_is_on(*mine));
    if (on_by_style)
        field = PatchField::set(values::toggle(kind, false));
}

// Every paragraph of a story from one end's paragraph to the other's, with its cursor.
template<typename Visit>
void for_each_paragraph_between(docx::Docx& document, Cursor const& start, Cursor const& end, Visit const& visit)
{
    auto* list = story_root(start, document);
    if (!list)
        return;
    // A range within one paragraph visits just that one; a longer one walks only the top-level
    // elements from one end's to the other's, so that formatting a few words never visits the
    // whole story.
    if (start.path == end.path) {
        auto* element = element_at_path(*list, start.path);
        if (auto* paragraph = element ? element->as<docx::P>() : nullptr)
            visit(*paragraph, start);
        return;
    }
    size_t const first = start.path.offsets[0];
    if (first >= list->size())
        return;
    size_t const last = std::min<size_t>(end.path.offsets[0], list->size() - 1);
    if (last < first)
        return;
    std::vector<Cursor> covered;
    for_each_paragraph(std::span<docx::Element const>(*list).subspan(first, last - first + 1), start.container, [&](docx::P const&, std::optional<Cursor> const& found) {
        if (!found)
            return;
        Cursor at = *found;
        at.path.offsets[0] += static_cast<uint32_t>(first);
        if (!(at.path < start.path) && !(end.path < at.path))
            covered.push_back(at);
    });
    for (auto const& at : covered) {
        if (auto* paragraph = element_at_path(*list, at.path) ? element_at_path(*list, at.path)->as<docx::P>() : nullptr)
            visit(*paragraph, at);
    }
}

// Patches the runs of a list that overlap [lo, hi), dividing those cut by an end.
void format_list(docx::ElementList& list, uint64_t lo, uint64_t hi, RunFormatPatch const& patch)
{
    docx::ElementList out;
    out.reserve(list.size() + 2);
    uint64_t start = 0;
    for (auto& child : list) {
        uint64_t length = text_length(child);
        uint64_t end = start + length;
        bool overlaps = length > 0 && end > lo && start < hi;
        if (!overlaps) {
            out.push_back(std::move(child));
        } else if (auto* run = child.as<docx::R>()) {
            uint64_t k1 = lo > start ? lo - start : 0;
            uint64_t k2 = std::min(hi, end) - start;
            std::optional<docx::R> tail;
            if (k2 < length)
                tail = split_run(*run, k2);
            if (k1 > 0) {
                docx::R middle = split_run(*run, k1);
                apply_format_patch(middle, patch);
                out.push_back(std::move(child));
                out.push_back(docx::Element::make<docx::R>(std::move(middle)));
            } else {
                apply_format_patch(*run, patch);
                out.push_back(std::move(child));
            }
            if (tail)
                out.push_back(docx::Element::make<docx::R>(std::move(*tail)));
        } else {
            if (holds_content(child.kind()) && !has_own_text(child.kind())) {
                if (auto* children = child.children_mut())
                    format_list(*children, lo > start ? lo - start : 0, std::min(hi, end) - start, patch);
            }
            out.push_back(std::move(child));
        }
        start = end;
    }
    list = std::move(out);
}

}

RunFormatPatch decide_toggle(docx::Docx const& document, docx::RPr const& requested, Cursor const& first, Cursor const& second)
{
    CharacterSide const side = second < first ? CharacterSide::Before : CharacterSide::After;
    auto const* paragraph = paragraph_at(first, document);
    if (!paragraph)
        return RunFormatPatch::toggle(docx::RPr {}, requested);
    uint64_t const offset = first.text_offset();
    docx::RPr own = run_properties_at(*paragraph, offset, side);
    docx::RPr effective = run_properties_at(styled_paragraph(document, *paragraph), offset, side);

    RunFormatPatch patch = RunFormatPatch::toggle(effective, requested);
    using docx::Kind;
    write_off_where_styled(patch.bold, Kind::B, own, effective);
    write_off_where_styled(patch.italic, Kind::I, own, effective);
    write_off_where_styled(patch.strike, Kind::Strike, own, effective);
    write_off_where_styled(patch.double_strike, Kind::Dstrike, own, effective);
    // The complex-script forms follow their plain property's decision.
    auto written_off = [](PatchField const& field) { return field.action() == PatchField::Action::Set && !values::toggle_is_on(*field.value()); };
    if (written_off(patch.bold))
        patch.complex_script_bold = PatchField::set(values::toggle(Kind::BCs, false));
    if (written_off(patch.italic))
        patch.complex_script_italic = PatchField::set(values::toggle(Kind::ICs, false));
    if (patch.underline.action() == PatchField::Action::Remove && values::underlines(effective.u()) && !values::underlines(own.u()))
        patch.underline = PatchField::set(docx::parse_fixed_element("<w:u w:val=\"none\"/>"));
    return patch;
}

void toggle_run_properties(docx::Docx& document, docx::RPr const& requested, Cursor const& caret, DecisionTape& tape)
{
    auto* paragraph = paragraph_at(caret, document);
    if (!paragraph || caret.text_offset() != elements_length(paragraph->children))
        return;
    if (requested.children.empty()) {
        if (auto* properties = paragraph->ppr())
            properties->remove_children(docx::Kind::RPr);
        return;
    }
    RunFormatPatch patch = tape.toggle_patch([&] { return decide_toggle(document, requested, caret, caret); });
    auto& properties = paragraph->ensure_ppr();
    if (!properties.r_pr())
        properties.set(docx::RPr {});
    patch.apply_to(*properties.r_pr());
}

void apply_run_format(docx::Docx& document, RunFormatPatch const& patch, Cursor const& a, Cursor const& b)
{
    Cursor const& start = b < a ? b : a;
    Cursor const& end = b < a ? a : b;
    if (start.container != end.container)
        return;
    for_each_paragraph_between(document, start, end, [&](docx::P& paragraph, Cursor const& at) {
        uint64_t const length = elements_length(paragraph.children);
        uint64_t lo = at.path == start.path ? start.text_offset() : 0;
        uint64_t hi = at.path == end.path ? end.text_offset() : length;
        bool const reaches_mark = hi >= length;
        if (lo > hi)
            std::swap(lo, hi);
        if (lo < hi)
            format_list(paragraph.children, lo, hi, patch);
        if (reaches_mark) {
            auto& properties = paragraph.ensure_ppr();
            if (!properties.r_pr())
                properties.set(docx::RPr {});
            patch.apply_to(*properties.r_pr());
        }
    });
}

void apply_paragraph_format(docx::Docx& document, ParagraphFormatPatch const& patch, Cursor const& caret)
{
    if (auto* paragraph = paragraph_at(caret, document))
        patch.apply_to(*paragraph);
}

void apply_paragraph_format_range(docx::Docx& document, ParagraphFormatPatch const& patch, Cursor const& a, Cursor const& b)
{
    Cursor const& start = b < a ? b : a;
    Cursor const& end = b < a ? a : b;
    if (start.container != end.container)
        return;
    for_each_paragraph_between(document, start, end, [&](docx::P& paragraph, Cursor const&) { patch.apply_to(paragraph); });
}

void apply_section_format(docx::Docx& document, SectionFormatPatch const& patch, uint64_t n)
{
    if (n >= docx::document_sections(document).size())
        return;
    patch.apply_to(docx::section_properties_at(document, n));
}

void apply_settings_change(docx::Docx& document, docx::Settings const& payload)
{
    document.settings.apply_page_setup(payload);
}

}
