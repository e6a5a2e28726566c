#include "cursor/ops/Delete.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/ops/Cut.h"
#include "cursor/ops/Insert.h"
#include "cursor/ops/Notes.h"
#include "docx/parts/Builders.h"
#include "rendering/text/BreakClass.h"
#include "stdx/Utf8.h"

#include <algorithm>

namespace quarvel::cursor {

namespace {

// Hands what was taken out to the note and comment clean-up, the last first.
void release_removed(docx::Docx& document, docx::ElementList const& removed)
{
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        remove_note(document, *it);
}

// Whether two paths at one depth lead through the same parent.
bool same_parent(ElementPath const& a, ElementPath const& b)
{
    return a.depth == b.depth && std::equal(a.offsets.begin(), a.offsets.begin() + a.depth, b.offsets.begin());
}

// The start of the first paragraph in the element at `at`: its own start when it is one.
Cursor first_paragraph_in(docx::Docx const& document, Cursor const& at)
{
    auto const* element = element_at(at, document);
    if (!element || element->is(docx::Kind::P))
        return at;
    StoryExtent extent;
    Cursor inner = at;
    if (auto children = element->children(); children && inner.path.push(0))
        story_extent(inner, *children, extent);
    return extent.start.value_or(at);
}

// The number of characters from `offset` of the element's text that the user sees as one: the
// character and the marks and joined parts that follow it.
uint64_t cluster_length(docx::Element const& element, uint64_t offset)
{
    std::string const text = element_text(element);
    uint64_t index = 0;
    uint64_t count = 0;
    char32_t previous = 0;
    for (size_t at = 0; at < text.size(); ++index) {
        auto const decoded = stdx::decode_utf8(text, at);
        char32_t const c = decoded ? decoded->code_point : U'\uFFFD';
        at += decoded ? decoded->length : 1;
        if (index > offset && !rendering::continues_cluster(previous, c))
            break;
        if (index >= offset)
            ++count;
        previous = c;
    }
    return std::max<uint64_t>(count, 1);
}

// Whether a list holds a mark the model counts no character for, at any depth: read from the
// elements' kinds, without counting the characters of a long paragraph.
bool holds_uncounted_mark(std::span<docx::Element const> list)
{
    return std::any_of(list.begin(), list.end(), [](docx::Element const& element) {
        auto children = element.children();
        return is_uncounted_mark(element) || (children && holds_uncounted_mark(*children));
    });
}

// The marks the model counts no character for that stand where a cursor in a paragraph is.
std::optional<UncountedMarks> uncounted_marks_at_cursor(docx::Docx& document, Cursor const& cursor)
{
    auto* element = element_at(cursor, document);
    auto* children = element && element->is(docx::Kind::P) ? element->children_mut() : nullptr;
    if (!children || !holds_uncounted_mark(*children))
        return std::nullopt;
    return uncounted_marks_at(locate_in_elements(*children, cursor.text_offset()), *children);
}

// Takes out one of the marks a cursor stands at, and the run they were in when it holds
// nothing more.
void erase_uncounted_mark(UncountedMarks const& marks, size_t index)
{
    docx::ElementList& list = marks.list();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    if (list.empty())
        marks.runs->erase(marks.runs->begin() + static_cast<std::ptrdiff_t>(marks.run));
}

}

std::optional<Cursor> merge_paragraphs(docx::Docx& document, Cursor const& survivor, Cursor const& deceased)
{
    if (!(survivor.container == deceased.container && survivor.path < deceased.path))
        return std::nullopt;
    if (!paragraph_at(survivor, document) || !paragraph_at(deceased, document))
        return std::nullopt;
    auto* list = parent_list(deceased, document);
    if (!list || list->size() < 2)
        return std::nullopt;
    auto taken = remove_element(deceased, document);
    if (!taken)
        return std::nullopt;
    auto& gone = *taken->as<docx::P>();
    auto* kept = paragraph_at(survivor, document);
    if (!kept)
        return std::nullopt;
    kept->children.insert(kept->children.end(), std::move(gone.children));
    docx::SectPr* section = gone.ppr() ? gone.ppr()->sect_pr() : nullptr;
    if (section)
        kept->ensure_ppr().set(std::move(*section));
    else if (auto* properties = kept->ppr())
        properties->remove_children(docx::Kind::SectPr);
    return survivor;
}

std::optional<Cursor> delete_forward(docx::Docx& document, Cursor const& cursor)
{
    auto const* element = element_at(cursor, std::as_const(document));
    if (!element)
        return std::nullopt;
    uint64_t const length = text_length(*element);
    uint64_t const offset = cursor.text_offset();
    docx::ElementList removed;
    if (offset < length) {
        uint64_t const count = cluster_length(*element, offset);
        if (auto* children = element_at(cursor, document)->children_mut()) {
            for (uint64_t n = 0; n < count; ++n) {
                auto taken = remove_character(*children, offset);
                removed.insert(removed.end(), std::move(taken));
            }
        }
    } else if (auto marks = uncounted_marks_at_cursor(document, cursor)) {
        // The caret is drawn before the marks the model counts no character for at the
        // paragraph's end: the first of them goes.
        erase_uncounted_mark(*marks, marks->first);
        return cursor;
    } else {
        auto kind = cursor.container.kind;
        auto const* list = story_elements(cursor, document);
        if ((kind == StoryKind::Footnote || kind == StoryKind::Endnote) && list && list->size() == 1)
            return std::nullopt;
        if (!element->is(docx::Kind::P))
            return std::nullopt;
        auto* siblings = parent_list(cursor, document);
        if (siblings && cursor.path.last() + 1u < siblings->size() && !(*siblings)[cursor.path.last() + 1u].is(docx::Kind::P)) {
            // An empty paragraph before a table goes; one that ends a section stays.
            if (length > 0 || docx::ends_section(*element))
                return std::nullopt;
            release_removed(document, docx::take_children(*paragraph_at(cursor, document)));
            siblings->erase(siblings->begin() + static_cast<std::ptrdiff_t>(cursor.path.last()));
            return first_paragraph_in(document, cursor);
        }
        if (siblings && cursor.path.last() + 1u < siblings->size()) {
            Cursor next = cursor;
            ++next.path.last();
            next.char_i = 0;
            next.is_after_character = false;
            if (!merge_paragraphs(document, cursor, next))
                return std::nullopt;
        } else {
            if (length > 0)
                return std::nullopt;
            removed = docx::take_children(*paragraph_at(cursor, document));
        }
    }
    release_removed(document, removed);

    Cursor result = cursor;
    auto const* after = element_at(result, std::as_const(document));
    if (!after)
        return std::nullopt;
    uint64_t now = text_length(*after);
    if (now > 0 && result.char_i == now) {
        result.char_i = now - 1;
        result.is_after_character = true;
    }
    return result;
}

std::optional<Cursor> delete_backward(docx::Docx& document, Cursor const& caret)
{
    // The caret drawn after marks the model counts no character for, a counted one following
    // them: the last of them goes.
    if (!caret.is_after_character) {
        auto marks = uncounted_marks_at_cursor(document, caret);
        auto const* element = element_at(caret, std::as_const(document));
        if (marks && (counted_character_follows(*marks) || caret.text_offset() < text_length(*element))) {
            erase_uncounted_mark(*marks, marks->end - 1);
            return caret;
        }
    }
    Cursor at = caret;
    if (caret.is_after_character) {
        at.is_after_character = false;
    } else if (caret.char_i > 0) {
        --at.char_i;
    } else {
        if (caret.path.last() == 0)
            return std::nullopt;
        --at.path.last();
        auto const* before = paragraph_at(at, std::as_const(document));
        if (!before)
            return std::nullopt;
        uint64_t length = elements_length(before->children);
        at.char_i = length > 0 ? length - 1 : 0;
        at.is_after_character = length > 0;
    }
    return delete_forward(document, at);
}

docx::ElementList remove_range(docx::Docx& document, Cursor const& start, Cursor const& end)
{
    docx::ElementList removed;
    if (start.container != end.container || start.path.depth != end.path.depth)
        return removed;
    uint64_t const a = start.text_offset();
    uint64_t const b = end.text_offset();
    if (start.path == end.path) {
        auto* element = element_at(start, document);
        auto* children = element ? element->children_mut() : nullptr;
        if (children && b > a)
            removed = remove_span(*children, a, b);
        release_removed(document, removed);
        return removed;
    }
    if (end.path < start.path)
        return removed;
    auto* first = element_at(start, document);
    auto* last = element_at(end, document);
    if (!first || !last || !first->children_mut() || !last->children_mut())
        return removed;
    removed = truncate_paragraph(*first->children_mut(), a);
    docx::ElementList head = drop_paragraph_head(*last->children_mut(), b);
    docx::ElementList between;
    if (same_parent(start.path, end.path)) {
        auto* list = parent_list(start, document);
        size_t from = start.path.last() + 1u;
        size_t to = end.path.last();
        if (list && from < to && to <= list->size()) {
            auto begin = list->begin() + static_cast<std::ptrdiff_t>(from);
            auto finish = list->begin() + static_cast<std::ptrdiff_t>(to);
            between.reserve(to - from);
            for (auto it = begin; it != finish; ++it)
                between.push_back(std::move(*it));
            list->erase(begin, finish);
        }
        Cursor joined = end;
        joined.path.last() = static_cast<uint32_t>(from);
        merge_paragraphs(document, start, joined);
    }
    removed.insert(removed.end(), std::move(between));
    removed.insert(removed.end(), std::move(head));
    release_removed(document, removed);
    return removed;
}

}
