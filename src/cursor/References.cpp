#include "cursor/References.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"

#include <algorithm>
#include <limits>
#include <utility>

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

namespace {

// Every mark of a family in every story, and the first reference of the body after a caret.
// The walk goes level by level over the element tree: the records and child lists of a level,
// which lie apart in memory, are fetched many at a time ahead of their use instead of one after
// the other. Each element keeps its index in its list and its parent's place in the level above,
// so that a mark's path, and with it its place before or after the caret, can be told without a
// second walk.
void collect_marks(docx::Docx& document, MarkFamily family, Cursor const* caret, MarkScan& scan)
{
    struct Node {
        docx::Element* element;
        // The parent's place in the level above; for a top-level element its story's number
        // (the body is 0).
        uint32_t parent;
        uint32_t index;
    };
    std::vector<std::vector<Node>> levels(1);
    uint32_t story = 0;
    for_each_story_list(document, [&](docx::ElementList& list) {
        for (size_t i = 0; i < list.size(); ++i)
            levels[0].push_back(Node { &list[i], story, static_cast<uint32_t>(i) });
        ++story;
    });
    std::vector<std::pair<size_t, size_t>> references; // level and place of the body's references
    docx::Kind const reference = reference_kind(family);
    constexpr size_t ahead = 8;
    for (size_t depth = 0; !levels[depth].empty(); ++depth) {
        std::vector<Node> below;
        auto const& level = levels[depth];
        for (size_t i = 0; i < level.size(); ++i) {
            if (i + ahead < level.size())
                __builtin_prefetch(level[i + ahead].element->record());
            docx::Element& element = *level[i].element;
            if (is_mark_of(element, family)) {
                scan.marks.push_back(&element);
                size_t at = i;
                for (size_t level = depth; level > 0; --level)
                    at = levels[level][at].parent;
                scan.places.push_back(MarkScan::Place { levels[0][at].parent, levels[0][at].index });
                if (auto id = values::mark_id(element))
                    scan.largest = std::max(scan.largest.value_or(*id), *id);
                if (element.is(reference))
                    references.emplace_back(depth, i);
            }
            if (!holds_content(element.kind()))
                continue;
            auto* children = element.children_mut();
            if (!children || children->empty())
                continue;
            __builtin_prefetch(children->data());
            for (size_t c = 0; c < children->size(); ++c)
                below.push_back(Node { &(*children)[c], static_cast<uint32_t>(i), static_cast<uint32_t>(c) });
        }
        levels.push_back(std::move(below));
    }

    docx::P const* caret_paragraph = caret && caret->container.kind == StoryKind::Body ? paragraph_at(*caret, std::as_const(document)) : nullptr;
    if (!caret_paragraph)
        return;
    std::vector<std::pair<docx::Element const*, uint64_t>> caret_offsets;
    for_each_own_element(*caret_paragraph, [&](docx::Element const& element, uint64_t start) {
        if (element.is(reference))
            caret_offsets.emplace_back(&element, start);
    });
    auto const caret_path = caret->path.used();
    uint64_t const limit = caret->text_offset();
    std::optional<std::vector<uint32_t>> first_after;
    for (auto const& [depth, place] : references) {
        // The reference's path from its story's list.
        std::vector<uint32_t> path(depth + 1);
        size_t at = place;
        for (size_t level = depth + 1; level-- > 0;) {
            path[level] = levels[level][at].index;
            at = levels[level][at].parent;
        }
        if (at != 0)
            continue; // another story
        Node const& node = levels[depth][place];
        bool after;
        if (path.size() > caret_path.size() && std::equal(caret_path.begin(), caret_path.end(), path.begin())) {
            after = true; // in the caret's paragraph: by its place in the text, nested deeper: after
            for (auto const& [known, start] : caret_offsets) {
                if (known == node.element)
                    after = start + text_length(*node.element) > limit;
            }
        } else {
            after = std::lexicographical_compare(caret_path.begin(), caret_path.end(), path.begin(), path.end());
        }
        if (after && (!first_after || path < *first_after)) {
            first_after = path;
            scan.around.first_after = values::mark_id(*node.element);
        }
    }
}

enum class Place : uint8_t {
    Before,
    InCaretParagraph,
    After,
};

// The references of the body around a caret, in document order.
void references_around_caret(docx::Docx const& document, MarkFamily family, Cursor const& caret, ReferencesAround& around)
{
    docx::Kind const reference = reference_kind(family);
    docx::P const* caret_paragraph = caret.container.kind == StoryKind::Body ? paragraph_at(caret, document) : nullptr;
    if (!caret_paragraph)
        return;
    uint64_t const limit = caret.text_offset();
    // Where each reference of the caret's paragraph starts in its text.
    std::vector<std::pair<docx::Element const*, uint64_t>> caret_offsets;
    for_each_own_element(*caret_paragraph, [&](docx::Element const& element, uint64_t start) {
        if (element.is(reference))
            caret_offsets.emplace_back(&element, start);
    });

    struct Frame {
        std::span<docx::Element const> list;
        size_t next;
    };
    std::vector<Frame> stack { Frame { document.document.body.children, 0 } };
    Place place = Place::Before;
    size_t caret_level = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list.size()) {
            stack.pop_back();
            if (place == Place::InCaretParagraph && stack.size() <= caret_level)
                place = Place::After;
            continue;
        }
        docx::Element const& element = frame.list[frame.next++];
        if (element.is(reference)) {
            bool before = place == Place::Before;
            if (place == Place::InCaretParagraph) {
                for (auto const& [known, start] : caret_offsets) {
                    if (known == &element)
                        before = start + text_length(element) <= limit;
                }
            }
            if (before) {
                ++around.before;
            } else if (!around.first_after) {
                around.first_after = values::mark_id(element);
            }
        }
        bool const is_caret = element.as<docx::P>() == caret_paragraph;
        if (is_caret) {
            place = Place::InCaretParagraph;
            caret_level = stack.size();
        }
        auto children = holds_content(element.kind()) ? element.children() : std::nullopt;
        if (children && !children->empty())
            stack.push_back(Frame { *children, 0 });
        else if (is_caret)
            place = Place::After;
    }
}

}

MarkScan scan_marks(docx::Docx& document, MarkFamily family, Cursor const* caret)
{
    MarkScan scan;
    collect_marks(document, family, caret, scan);
    return scan;
}

namespace {

thread_local MarkWatch* t_mark_watch = nullptr;

}

MarkWatch::MarkWatch()
    : m_outer(std::exchange(t_mark_watch, this))
{
}

MarkWatch::~MarkWatch()
{
    t_mark_watch = m_outer;
    // What an inner watch saw, the outer one saw too.
    if (m_outer) {
        m_outer->m_body_blocks.insert(m_outer->m_body_blocks.end(), m_body_blocks.begin(), m_body_blocks.end());
        m_outer->m_other_stories |= m_other_stories;
    }
}

std::vector<uint64_t> MarkWatch::body_blocks() const
{
    std::vector<uint64_t> blocks = m_body_blocks;
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

bool MarkWatch::watching() { return t_mark_watch != nullptr; }

void MarkWatch::note(MarkScan::Place const& place)
{
    auto* watch = t_mark_watch;
    if (!watch)
        return;
    if (place.story != 0)
        watch->m_other_stories = true;
    else if (watch->m_body_blocks.empty() || watch->m_body_blocks.back() != place.block)
        watch->m_body_blocks.push_back(place.block);
}

void MarkScan::raise(int64_t from, docx::Element const* skip) const
{
    for (size_t k = 0; k < marks.size(); ++k) {
        auto* element = marks[k];
        if (element == skip)
            continue;
        if (auto id = values::mark_id(*element); id && *id >= from) {
            values::set_mark_id(*element, *id + 1);
            MarkWatch::note(places[k]);
        }
    }
}

void MarkScan::lower(int64_t above) const
{
    for (size_t k = 0; k < marks.size(); ++k) {
        auto* element = marks[k];
        if (auto id = values::mark_id(*element); id && *id > above) {
            values::set_mark_id(*element, *id - 1);
            MarkWatch::note(places[k]);
        }
    }
}

uint64_t MarkScan::references_to(int64_t id) const
{
    uint64_t count = 0;
    for (auto const* element : marks) {
        if (!element->is(docx::Kind::CommentRangeStart) && !element->is(docx::Kind::CommentRangeEnd) && values::mark_id(*element) == id)
            ++count;
    }
    return count;
}

ReferencesAround references_around(docx::Docx const& document, MarkFamily family, Cursor const& caret)
{
    ReferencesAround around;
    references_around_caret(document, family, caret, around);
    return around;
}

void raise_mark_ids(docx::Docx& document, MarkFamily family, int64_t from, docx::Element const* skip)
{
    scan_marks(document, family).raise(from, skip);
}

void lower_mark_ids(docx::Docx& document, MarkFamily family, int64_t above)
{
    scan_marks(document, family).lower(above);
}

std::optional<int64_t> largest_mark_id(docx::Docx& document, MarkFamily family)
{
    return scan_marks(document, family).largest;
}

uint64_t count_references(docx::Docx& document, MarkFamily family, int64_t id)
{
    return scan_marks(document, family).references_to(id);
}

uint64_t remove_marks(docx::Docx& document, MarkFamily family, int64_t id)
{
    // Where the marks stood, for a watch: another walk, made only when one looks.
    if (MarkWatch::watching()) {
        auto const scan = scan_marks(document, family);
        for (size_t k = 0; k < scan.marks.size(); ++k) {
            if (values::mark_id(*scan.marks[k]) == id)
                MarkWatch::note(scan.places[k]);
        }
    }
    uint64_t removed = 0;
    // Each child list is filtered when the walk reaches the element holding it, before the
    // walk goes down into it.
    auto filter = [&](docx::ElementList& list) {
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

std::optional<Cursor> paragraph_cursor(docx::ElementList const& list, Story const& story, docx::P const* wanted)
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
