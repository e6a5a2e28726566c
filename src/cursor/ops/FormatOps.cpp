/*
 * Turns requests for run, paragraph, section and settings formatting into changes of the document
 * model, addressed by cursors. A run toggle has two halves: one place in the text decides a patch
 * from the formatting in effect there, then that patch is applied over a whole range, so mixed
 * text ends up uniform. Range edits order their two cursors, do nothing across different stories,
 * and share one walk over the covered paragraphs. Runs are split where a range cuts them, and a
 * paragraph's mark is patched when the range reaches the paragraph's end.
 */
#include "cursor/ops/FormatOps.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "cursor/ops/Insert.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Sections.h"
#include "docx/style/StylePass.h"

#include <algorithm>

namespace quarvel::cursor {

namespace {

// The run of a paragraph's own text that holds the character at `offset` (forward) or the one
// before it (backward); null when there is none (an empty paragraph, the paragraph's end).
docx::R const* run_at(docx::P const& paragraph, uint64_t offset, bool backward)
{
    // With runs "abc" and "de", offset 3 gives "de" going forward and "abc" going backward; offset
    // 0 backward and offset 5 forward give null. A run without text holds no offset in either
    // direction. The visitor cannot stop the walk, so once a run is found the later ones are
    // skipped.
    docx::R const* found = nullptr;
    for_each_own_element(paragraph, [&](docx::Element const& element, uint64_t start) {
        auto const* run = element.as<docx::R>();
        if (found || !run)
            return;
        uint64_t end = start + elements_length(run->children);
        bool holds = backward ? (start < offset && offset <= end) : (start <= offset && offset < end);
        if (holds)
            found = run;
    });
    return found;
}

// The run properties at a place of a paragraph: those of the run there, else the mark's.
docx::RPr properties_at(docx::P const& paragraph, uint64_t offset, bool backward)
{
    // A run without properties of its own gives empty ones here, not the mark's: the mark only
    // answers where no run holds the character.
    if (auto const* run = run_at(paragraph, offset, backward))
        return run->rpr() ? values::clone(*run->rpr()) : docx::RPr {};
    auto const* mark = paragraph.ppr() ? paragraph.ppr()->r_pr() : nullptr;
    return mark ? values::clone(*mark) : docx::RPr {};
}

// Turns a removal into a written "off" where the property is on only through a style.
void write_off_where_styled(PatchField& field, docx::Kind kind, docx::RPr const& own, docx::RPr const& effective)
{
    // Taking a property away uncovers what the style says. When a style makes a run bold and the
    // run has no bold of its own, a removal would leave it bold, so the patch has to write bold as
    // off. Fields that set something, or leave it alone, pass through unchanged.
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
    // Both end paragraphs are included, and paragraphs the walk gives no cursor for are left out.
    // The cursors are gathered first and each paragraph is looked up again by its path, so no
    // visit changes a paragraph while the story is still being walked. A visit must therefore keep
    // the paths of later paragraphs valid.
    auto* list = story_root(start, document);
    if (!list)
        return;
    std::vector<Cursor> covered;
    for_each_paragraph(*list, start.container, [&](docx::P const&, std::optional<Cursor> const& at) {
        if (at && !(at->path < start.path) && !(end.path < at->path))
            covered.push_back(*at);
    });
    for (auto const& at : covered) {
        if (auto* paragraph = element_at_path(*list, at.path) ? element_at_path(*list, at.path)->as<docx::P>() : nullptr)
            visit(*paragraph, at);
    }
}

// Patches the runs of a list that overlap [lo, hi), dividing those cut by an end.
void format_list(docx::ElementList& list, uint64_t lo, uint64_t hi, RunFormatPatch const& patch)
{
    // The list is rebuilt rather than edited in place, since splitting adds elements while it is
    // being read. A range has two ends and each cuts at most one child of this list, hence room
    // for two more. Offsets count from the start of this list.
    docx::ElementList out;
    out.reserve(list.size() + 2);
    uint64_t start = 0;
    for (auto& child : list) {
        uint64_t length = text_length(child);
        uint64_t end = start + length;
        // Children without text never overlap, so an empty run inside the range keeps its
        // formatting.
        bool overlaps = length > 0 && end > lo && start < hi;
        if (!overlaps) {
            out.push_back(std::move(child));
        } else if (auto* run = child.as<docx::R>()) {
            // k1 and k2 are the range's ends counted from the run's start. For a run "abcdef" at
            // 10 to 16 and a range of 12 to 14 they are 2 and 4: the first split takes off "ef",
            // the second "cd", and only "cd" is patched before all three go out in order. The tail
            // must come off first, as k2 would no longer fit the run once it was cut at k1.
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
            // Containers such as hyperlinks are entered with the range recounted from their own
            // start, so a run nested in them is split inside its container. Elements with text of
            // their own are moved over as they are.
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
    // Only the first cursor is formatted from; the second just gives the direction. For a caret
    // both are equal, which counts as forward.
    bool const backward = second < first;
    auto const* paragraph = paragraph_at(first, document);
    if (!paragraph)
        return RunFormatPatch::toggle(docx::RPr {}, requested);
    uint64_t const offset = first.text_offset();
    docx::RPr own = properties_at(*paragraph, offset, backward);

    // Styles are resolved on a copy of the paragraph in a list of its own, so the document never
    // receives the resolved formatting. The same offset and direction are then used on both
    // paragraphs, which makes `own` and `effective` describe the same character.
    docx::ElementList styled;
    styled.push_back(docx::Element::make<docx::P>(paragraph->clone_with_new_id()));
    docx::apply_styles_to_elements(document, styled);
    docx::RPr effective = properties_at(*styled.front().as<docx::P>(), offset, backward);

    // The toggle is decided on the effective formatting: text that is bold through its style
    // counts as bold and gets turned off.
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
    // Underline holds a kind of line rather than on or off, so it is written off as "none" instead
    // of through the toggle helper.
    if (patch.underline.action() == PatchField::Action::Remove && values::underlines(effective.u()) && !values::underlines(own.u()))
        patch.underline = PatchField::set(docx::parse_fixed_element("<w:u w:val=\"none\"/>"));
    return patch;
}

void toggle_run_properties(docx::Docx& document, docx::RPr const& requested, Cursor const& caret)
{
    auto* paragraph = paragraph_at(caret, document);
    if (!paragraph || caret.text_offset() != elements_length(paragraph->children))
        return;
    // An empty request clears the mark's run properties, and creates no paragraph properties where
    // there were none.
    if (requested.children.empty()) {
        if (auto* properties = paragraph->ppr())
            properties->remove_children(docx::Kind::RPr);
        return;
    }
    RunFormatPatch patch = decide_toggle(document, requested, caret, caret);
    auto& properties = paragraph->ensure_ppr();
    // The patch is applied through a reference to the mark's properties, so they have to exist
    // first.
    if (!properties.r_pr())
        properties.set(docx::RPr {});
    patch.apply_to(*properties.r_pr());
}

void apply_run_format(docx::Docx& document, RunFormatPatch const& patch, Cursor const& a, Cursor const& b)
{
    // Path comparisons in the walk need the earlier cursor first, whichever way the selection was
    // made.
    Cursor const& start = b < a ? b : a;
    Cursor const& end = b < a ? a : b;
    if (start.container != end.container)
        return;
    for_each_paragraph_between(document, start, end, [&](docx::P& paragraph, Cursor const& at) {
        uint64_t const length = elements_length(paragraph.children);
        // From offset 2 of a 5-character paragraph to offset 3 of a 7-character one, the first
        // paragraph gets 2 to 5 and its mark, the second 0 to 3 without its mark. Paragraphs in
        // between are covered whole.
        uint64_t lo = at.path == start.path ? start.text_offset() : 0;
        uint64_t hi = at.path == end.path ? end.text_offset() : length;
        bool const reaches_mark = hi >= length;
        if (lo > hi)
            std::swap(lo, hi);
        if (lo < hi)
            format_list(paragraph.children, lo, hi, patch);
        // An empty paragraph has length 0 and so counts as reached; its mark is the only place
        // that can take the formatting.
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
    // Sections count from zero, so with two sections n may be 0 or 1. The check comes before the
    // lookup, which is only asked for sections that exist.
    if (n >= docx::document_sections(document).size())
        return;
    patch.apply_to(docx::section_properties_at(document, n));
}

void apply_settings_change(docx::Docx& document, docx::Settings const& payload)
{
    document.settings.apply_page_setup(payload);
}

}
