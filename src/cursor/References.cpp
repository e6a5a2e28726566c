#include "cursor/References.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"

#include <algorithm>
#include <limits>

namespace quarvel::cursor {

docx::Kind reference_kind(MarkFamily family)
{
    switch (family) {
    case MarkFamily::Comment:
        return docx::Kind::CommentReference;
    case MarkFamily::Footnote:
        return docx::Kind::FootnoteReference;
    case MarkFamily::Endnote:
        break;
    }
    return docx::Kind::EndnoteReference;
}

bool is_mark_of(docx::Element const& element, MarkFamily family)
{
    if (element.is(reference_kind(family)))
        return true;
    return family == MarkFamily::Comment && (element.is(docx::Kind::CommentRangeStart) || element.is(docx::Kind::CommentRangeEnd));
}

ReferencesAround references_around(docx::Docx const& document, MarkFamily family, Cursor const& caret)
{
    ReferencesAround around;
    docx::P const* caret_paragraph = caret.container.kind == StoryKind::Body ? paragraph_at(caret, document) : nullptr;
    uint64_t const limit = caret.text_offset();
    bool passed = false;
    docx::Kind const wanted = reference_kind(family);
    for_each_paragraph(document.document.body.children, Story::body(), [&](docx::P const& paragraph, std::optional<Cursor> const&) {
        bool const is_caret = &paragraph == caret_paragraph;
        for_each_own_element(paragraph, [&](docx::Element const& element, uint64_t start) {
            if (!element.is(wanted))
                return;
            bool before = is_caret ? start + text_length(element) <= limit : !passed;
            if (before)
                ++around.before;
            else if (!around.first_after)
                around.first_after = values::mark_id(element);
        });
        passed = passed || is_caret;
    });
    return around;
}

void raise_mark_ids(docx::Docx& document, MarkFamily family, int64_t from, docx::Element const* skip)
{
    for_each_element(document, [&](docx::Element& element) {
        if (&element == skip || !is_mark_of(element, family))
            return;
        if (auto id = values::mark_id(element); id && *id >= from)
            values::set_mark_id(element, *id + 1);
    });
}

void lower_mark_ids(docx::Docx& document, MarkFamily family, int64_t above)
{
    for_each_element(document, [&](docx::Element& element) {
        if (!is_mark_of(element, family))
            return;
        if (auto id = values::mark_id(element); id && *id > above)
            values::set_mark_id(element, *id - 1);
    });
}

std::optional<int64_t> largest_mark_id(docx::Docx& document, MarkFamily family)
{
    std::optional<int64_t> largest;
    for_each_element(document, [&](docx::Element& element) {
        if (!is_mark_of(element, family))
            return;
        if (auto id = values::mark_id(element))
            largest = std::max(largest.value_or(*id), *id);
    });
    return largest;
}

uint64_t count_references(docx::Docx& document, MarkFamily family, int64_t id)
{
    uint64_t count = 0;
    docx::Kind const wanted = reference_kind(family);
    for_each_element(document, [&](docx::Element& element) {
        if (element.is(wanted) && values::mark_id(element) == id)
            ++count;
    });
    return count;
}

uint64_t remove_marks(docx::Docx& document, MarkFamily family, int64_t id)
{
    uint64_t removed = 0;
    // Each child list is filtered when the walk reaches the element holding it, before the
    // walk goes down into it.
    auto filter = [&](std::vector<docx::Element>& list) {
        auto kept = std::remove_if(list.begin(), list.end(), [&](docx::Element const& element) { return is_mark_of(element, family) && values::mark_id(element) == id; });
        removed += static_cast<uint64_t>(list.end() - kept);
        list.erase(kept, list.end());
    };
    for_each_story_list(document, filter);
    for_each_element(document, [&](docx::Element& element) {
        if (auto* children = element.children_mut())
            filter(*children);
    });
    return removed;
}

std::optional<ReferencePlace> reference_place(docx::Docx const& document, MarkFamily family, int64_t id)
{
    std::optional<ReferencePlace> found;
    docx::Kind const wanted = reference_kind(family);
    for_each_paragraph(document.document.body.children, Story::body(), [&](docx::P const& paragraph, std::optional<Cursor> const&) {
        if (found)
            return;
        for_each_own_element(paragraph, [&](docx::Element const& element, uint64_t start) {
            if (!found && element.is(wanted) && values::mark_id(element) == id)
                found = ReferencePlace { &paragraph, start };
        });
    });
    return found;
}

std::optional<Cursor> paragraph_cursor(std::vector<docx::Element> const& list, Story const& story, docx::P const* wanted)
{
    std::optional<Cursor> found;
    bool seen = false;
    for_each_paragraph(list, story, [&](docx::P const& paragraph, std::optional<Cursor> const& at) {
        if (!seen && &paragraph == wanted) {
            seen = true;
            found = at;
        }
    });
    return found;
}

std::optional<int64_t> choose_new_id(std::optional<int64_t> first_after, std::optional<int64_t> largest_in_use, int64_t floor, std::span<int64_t const> fixed_ids)
{
    if (largest_in_use == std::numeric_limits<int64_t>::max())
        return std::nullopt;
    int64_t const next = largest_in_use ? std::max(floor, *largest_in_use + 1) : floor;
    if (!first_after || *first_after < floor)
        return next;
    for (int64_t fixed : fixed_ids) {
        if (fixed >= *first_after)
            return next;
    }
    return first_after;
}

}
