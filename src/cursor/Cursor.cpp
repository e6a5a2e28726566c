/*
 * Resolves cursors against the document model. A cursor's story selects an element list, and its
 * path is then followed through nested child lists to one element; paragraph lookup, run lookup
 * and removal all start from that walk. The overloads for a mutable document run the const lookup
 * and cast its result, so both forms find the same element. Results point into the model's own
 * lists, so a change to those lists can leave them stale.
 */
#include "cursor/Cursor.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "docx/parts/Sections.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/paragraph/P.h"

namespace quarvel::cursor {

// Only the field that `by` selects takes part: two references by id are equal whatever their
// pages, and two by page whatever their ids. Equality is built on this order, so both follow the
// same rule.
std::strong_ordering HeaderFooterRef::operator<=>(HeaderFooterRef const& other) const
{
    if (auto order = by <=> other.by; order != 0)
        return order;
    if (by == By::Page)
        return page <=> other.page;
    // Byte by byte as unsigned values, a shorter id before a longer one it begins.
    int compared = id.compare(other.id);
    return compared < 0 ? std::strong_ordering::less : compared > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// Fields the kind does not use are ignored, so any two body stories are equal even if their ids
// differ.
std::strong_ordering Story::operator<=>(Story const& other) const
{
    if (auto order = kind <=> other.kind; order != 0)
        return order;
    switch (kind) {
    case StoryKind::Body:
        return std::strong_ordering::equal;
    case StoryKind::Header:
    case StoryKind::Footer:
        return header_footer <=> other.header_footer;
    case StoryKind::Footnote:
    case StoryKind::Endnote:
    case StoryKind::Comment:
        break;
    }
    return id <=> other.id;
}

bool ElementPath::descend(std::span<uint32_t const> indices)
{
    // Checked before anything is written, so a refused call leaves the path as it was. The last
    // usable entry is 19: one index more fits at depth 18 (18 + 1 = 19) and is refused at depth
    // 19.
    if (depth + indices.size() >= max_path_depth)
        return false;
    for (uint32_t index : indices)
        offsets[++depth] = index;
    return true;
}

bool ElementPath::push(uint32_t index)
{
    return descend(std::span(&index, 1));
}

bool ElementPath::pop()
{
    if (depth == 0)
        return false;
    // The entry must go back to zero because comparison covers the whole array; a leftover index
    // would make two paths to the same element unequal.
    offsets[depth--] = 0;
    return true;
}

namespace {

// The first record with the id wins if several share it.
docx::Element const* note_or_comment(docx::ElementList const& list, docx::Kind kind, int64_t id)
{
    for (auto const& element : list) {
        if (!element.is(kind))
            continue;
        std::optional<int64_t> found;
        if (auto const* note = element.as<docx::Footnote>())
            found = note->id();
        else if (auto const* endnote = element.as<docx::Endnote>())
            found = endnote->id();
        else if (auto const* comment = element.as<docx::Comment>())
            found = comment->id();
        // An empty optional equals no number, so a record without an id is not taken for id 0.
        if (found == id)
            return &element;
    }
    return nullptr;
}

}

docx::ElementList const* story_elements(Cursor const& cursor, docx::Docx const& document)
{
    Story const& story = cursor.container;
    switch (story.kind) {
    case StoryKind::Body:
        return &document.document.body.children;
    case StoryKind::Header:
    case StoryKind::Footer: {
        auto id = header_footer_rid(cursor, document);
        docx::Element const* part = id ? document.header_footer(*id) : nullptr;
        auto wanted = story.kind == StoryKind::Header ? docx::Kind::Hdr : docx::Kind::Ftr;
        // An id may lead to a part of the other kind; a header story that names a footer part
        // resolves to nothing.
        if (!part || !part->is(wanted))
            return nullptr;
        return &docx::as_part_root(*part)->children;
    }
    case StoryKind::Footnote:
    case StoryKind::Endnote:
    case StoryKind::Comment:
        break;
    }
    docx::Element const* found = nullptr;
    if (story.kind == StoryKind::Footnote)
        found = note_or_comment(document.footnotes.children, docx::Kind::Footnote, story.id);
    else if (story.kind == StoryKind::Endnote)
        found = note_or_comment(document.endnotes.children, docx::Kind::Endnote, story.id);
    else
        found = note_or_comment(document.comments.children, docx::Kind::Comment, story.id);
    if (!found)
        return nullptr;
    // Note and comment records keep their children in a list of their own.
    return const_cast<docx::Element*>(found)->children_mut();
}

docx::ElementList* story_root(Cursor const& cursor, docx::Docx& document)
{
    return const_cast<docx::ElementList*>(story_elements(cursor, std::as_const(document)));
}

std::optional<std::string> header_footer_rid(Cursor const& cursor, docx::Docx const& document)
{
    Story const& story = cursor.container;
    if (!story.is_header_or_footer())
        return std::nullopt;
    // A named id is handed back unchecked; whether a part exists under it shows only when
    // story_elements looks it up.
    if (story.header_footer.by == HeaderFooterRef::By::Id)
        return story.header_footer.id;
    auto side = story.kind == StoryKind::Header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer;
    return docx::header_footer_for_page(document, cursor.section_i, side, story.header_footer.page, story.header_footer.place);
}

docx::SectPr const& section_properties_at(uint64_t n, docx::Docx const& document)
{
    return docx::section_properties_at(document, n);
}

// Takes depth + 1 steps, so depth 0 still picks one element. With offsets 2, 0, 1 and depth 2 it
// takes element 2 of the list, then that element's child 0, then that one's child 1.
docx::Element const* element_at_path(docx::ElementList const& list, ElementPath const& path)
{
    std::span<docx::Element const> current(list);
    docx::Element const* element = nullptr;
    for (uint8_t level = 0; level <= path.depth; ++level) {
        if (element) {
            auto children = element->children();
            if (!children)
                return nullptr;
            current = *children;
        }
        if (path.offsets[level] >= current.size())
            return nullptr;
        element = &current[path.offsets[level]];
    }
    return element;
}

docx::Element* element_at_path(docx::ElementList& list, ElementPath const& path)
{
    // std::as_const selects the const overload; without it this function would call itself without
    // end.
    return const_cast<docx::Element*>(element_at_path(std::as_const(list), path));
}

docx::Element const* element_at(Cursor const& cursor, docx::Docx const& document)
{
    auto const* list = story_elements(cursor, document);
    return list ? element_at_path(*list, cursor.path) : nullptr;
}

docx::Element* element_at(Cursor const& cursor, docx::Docx& document)
{
    return const_cast<docx::Element*>(element_at(cursor, std::as_const(document)));
}

docx::P const* paragraph_at(Cursor const& cursor, docx::Docx const& document)
{
    auto const* element = element_at(cursor, document);
    return element ? element->as<docx::P>() : nullptr;
}

docx::P* paragraph_at(Cursor const& cursor, docx::Docx& document)
{
    return const_cast<docx::P*>(paragraph_at(cursor, std::as_const(document)));
}

docx::ElementList* parent_list(Cursor const& cursor, docx::Docx& document)
{
    auto* list = story_root(cursor, document);
    if (!list || cursor.path.depth == 0)
        return list;
    // Popped on a copy, so the caller's cursor keeps pointing at the element itself. The last
    // index is not checked here; whoever uses the list has to compare it with the list's size.
    ElementPath parent = cursor.path;
    parent.pop();
    auto* element = element_at_path(*list, parent);
    return element ? element->children_mut() : nullptr;
}

std::optional<docx::Element> remove_element(Cursor const& cursor, docx::Docx& document)
{
    auto* list = parent_list(cursor, document);
    size_t index = cursor.path.last();
    if (!list || index >= list->size())
        return std::nullopt;
    auto it = list->begin() + static_cast<std::ptrdiff_t>(index);
    // The paragraph is reset in its slot, so the cursor's path still leads to a paragraph. An
    // empty result therefore means either that nothing was found or that the paragraph was
    // emptied.
    if (list->size() == 1 && it->is(docx::Kind::P)) {
        *it->as<docx::P>() = docx::P {};
        return std::nullopt;
    }
    // Moved out before the erase, which shifts later siblings into this slot. Their indices drop
    // by one, so paths held to them or into them no longer match.
    docx::Element removed = std::move(*it);
    list->erase(it);
    return removed;
}

docx::R const* run_at_pointer(Cursor const& cursor, docx::Docx const& document)
{
    auto const* paragraph = paragraph_at(cursor, document);
    if (!paragraph || paragraph->children.empty())
        return nullptr;
    uint64_t wanted = cursor.text_offset();
    uint64_t total = 0;
    for (auto const& child : paragraph->children) {
        total += text_length(child);
        // The first child whose running total reaches the offset wins. With children of lengths 3
        // and 4, offset 3 gives the first and offset 4 the second; offset 0 gives the first child
        // even if it has no text, and offset 8 gives null.
        if (total >= wanted)
            return child.as<docx::R>();
    }
    return nullptr;
}

void story_extent(Cursor running, std::span<docx::Element const> list, StoryExtent& extent)
{
    running.path.last() = 0;
    running.char_i = 0;
    // Sections advance only between top-level blocks of the body; paragraphs nested in a block
    // keep the section of that block.
    bool const counts_sections = running.container.kind == StoryKind::Body && running.path.depth == 0;
    for (auto const& element : list) {
        if (auto const* paragraph = element.as<docx::P>()) {
            // The start is set once, while the end is overwritten by each paragraph, so the last
            // one visited remains. A paragraph of length 5 ends at character 4, after-form, which
            // is text offset 5.
            if (!extent.start)
                extent.start = running;
            uint64_t length = elements_length(paragraph->children);
            extent.end = running;
            extent.end.char_i = length > 0 ? length - 1 : 0;
            extent.end.is_after_character = true;
        } else if (auto children = element.children()) {
            // The copy keeps this level's index intact while the recursion counts in its own
            // entry.
            Cursor inner = running;
            if (inner.path.push(0))
                story_extent(inner, *children, extent);
        }
        ++running.path.last();
        // Counted after the element is handled, because a block that ends a section still belongs
        // to it.
        if (counts_sections && docx::ends_section(element))
            ++running.section_i;
    }
}

Cursor settle_in_paragraph(Cursor cursor, docx::Docx const& document)
{
    auto const* paragraph = paragraph_at(cursor, document);
    if (!paragraph)
        return cursor;
    uint64_t length = elements_length(paragraph->children);
    // A cursor on an existing character keeps its after flag too. In a paragraph of length 5,
    // character 4 stays as it is, while 5 or 7 becomes character 4, after-form.
    if (cursor.char_i < length)
        return cursor;
    if (cursor.char_i > 0) {
        cursor.char_i = length > 0 ? length - 1 : 0;
        cursor.is_after_character = length > 0;
    } else {
        // Character 0 gets here only when the length is 0, so there is no character to stand
        // behind.
        cursor.is_after_character = false;
    }
    return cursor;
}

}
