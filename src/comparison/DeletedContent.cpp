/*
 * Plans and builds the deleted content that a redline puts back from the original. A stretch of
 * characters is first turned into pieces, which hold only indices and ranges into the original's
 * paragraphs and blocks and copy nothing. A piece that does not fit its place can be broken down a
 * level at a time, from table or row to paragraphs and from paragraph to text. The copies are then
 * made from the story's elements, and each one is marked as deleted and has its references taken
 * over before it is handed out.
 */
#include "comparison/DeletedContent.h"

#include "comparison/RedlineMarks.h"
#include "cursor/ModelValues.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"

#include <algorithm>

namespace quarvel::comparison {

namespace {

// Children that are not cells, such as row properties, are passed over. A single cell that is
// empty or ends with something other than a paragraph makes the row unsound, as does having no
// cell.
bool is_sound_row(docx::Element const& row)
{
    size_t cells = 0;
    auto const cells_and_properties = row.children().value_or(std::span<docx::Element const> {});
    for (auto const& cell : cells_and_properties) {
        if (!cell.is(docx::Kind::Tc))
            continue;
        ++cells;
        auto content = cell.children().value_or(std::span<docx::Element const> {});
        if (content.empty() || !content.back().is(docx::Kind::P))
            return false;
    }
    return cells > 0;
}

// A table or row that can stand as one in the redline: a table with its properties and grid
// before its rows, rows of cells, cells ending with a paragraph. Any other comes back as its
// paragraphs.
bool is_sound(docx::Element const& block)
{
    if (block.is(docx::Kind::Tr))
        return is_sound_row(block);
    // The grid counts only once the properties have been seen, and a row only once the grid has,
    // so one pass checks the order properties, grid, rows.
    bool properties = false;
    bool grid = false;
    size_t rows = 0;
    auto const children = block.children().value_or(std::span<docx::Element const> {});
    for (auto const& child : children) {
        if (child.is(docx::Kind::TblPr))
            properties = true;
        else if (child.is(docx::Kind::TblGrid))
            grid = properties;
        else if (child.is(docx::Kind::Tr) && (!grid || !is_sound_row(child)))
            return false;
        rows += child.is(docx::Kind::Tr) ? 1 : 0;
    }
    return rows > 0;
}

}

// The original, the story and the import are held by reference or pointer and must outlive this
// object. The story may be null; paragraph lookups then find nothing.
DeletedContent::DeletedContent(StoryText const& original, docx::ElementList const* story, ReferenceImport& import, SourcePart from, TargetPart to)
    : m_original(original)
    , m_story(story)
    , m_import(import)
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_copier(original.compared)
{
}

// Null without a story, for an index past the end, or where the path leads to no paragraph; the
// callers give back empty content then.
docx::P const* DeletedContent::paragraph_element(uint32_t paragraph) const
{
    if (!m_story || paragraph >= m_original.paragraphs.size())
        return nullptr;
    auto const* element = cursor::element_at_path(*m_story, m_original.paragraphs[paragraph].path);
    return element ? element->as<docx::P>() : nullptr;
}

std::optional<uint32_t> DeletedContent::whole_block_at(uint32_t paragraph, uint64_t to) const
{
    auto const& blocks = m_original.blocks;
    // The search relies on the blocks being sorted by their first paragraph; the loop then sees
    // just the blocks that start with this one.
    auto first = std::lower_bound(blocks.begin(), blocks.end(), paragraph, [](StoryBlock const& block, uint32_t p) { return block.first_paragraph < p; });
    std::optional<uint32_t> row;
    for (auto it = first; it != blocks.end() && it->first_paragraph == paragraph; ++it) {
        // The block is whole only if the mark of its last paragraph lies before `to` as well; a
        // stretch that stops short of that mark leaves the block standing.
        if (!it->holds_paragraphs() || m_original.paragraphs[it->last_paragraph].mark() >= to)
            continue;
        auto const* element = m_story ? cursor::element_at_path(*m_story, it->path) : nullptr;
        if (!element || !is_sound(*element))
            continue;
        auto index = static_cast<uint32_t>(it - blocks.begin());
        if (!it->is_row)
            return index;
        if (!row)
            row = index;
    }
    return row;
}

bool DeletedContent::copies_text_boxes(uint32_t paragraph, CharacterRange range) const
{
    auto const& entry = m_original.paragraphs[paragraph];
    // Paragraphs without nested ones are settled here, without looking up the element or counting
    // its children.
    auto const* element = entry.last_nested > paragraph ? paragraph_element(paragraph) : nullptr;
    if (!element)
        return false;
    uint64_t start = 0;
    for (auto const& child : element->children) {
        uint64_t const end = start + m_original.compared.length(child);
        if (end > range.from && start < range.to && holds_paragraphs(child))
            return true;
        start = end;
    }
    return false;
}

std::vector<DeletedPiece> DeletedContent::pieces(uint64_t from, uint64_t to) const
{
    std::vector<DeletedPiece> out;
    auto const& paragraphs = m_original.paragraphs;
    if (from >= to || paragraphs.empty())
        return out;
    // Each branch moves q itself, past all that its piece covers. This needs last_nested to be no
    // less than the paragraph's own index, or the loop would not advance.
    for (uint32_t q = m_original.paragraph_of(from); q < paragraphs.size() && paragraphs[q].first_char < to;) {
        auto const& paragraph = paragraphs[q];
        bool const with_mark = paragraph.mark() < to;
        // A paragraph is whole when both its first character and its mark are in the stretch. Only
        // then can a block starting with it be whole, so blocks are looked for here alone.
        if (paragraph.first_char >= from && with_mark) {
            if (auto block = whole_block_at(q, to)) {
                auto const& info = m_original.blocks[*block];
                out.push_back({ info.is_row ? DeletedPiece::Kind::Row : DeletedPiece::Kind::Table, *block, {}, false, false });
                q = info.last_paragraph + 1;
                continue;
            }
            out.push_back({ DeletedPiece::Kind::Paragraph, q, {}, false, false });
            q = paragraph.last_nested + 1;
            continue;
        }
        // Offsets count from the paragraph's start. For the stretch [12, 18), a paragraph from 10
        // with its mark at 15 gives [2, 5) with the mark, and one from 16 with its mark at 22
        // gives [0, 2) without. A stretch starting right at a mark gives an empty range with the
        // mark.
        CharacterRange range { std::max(from, paragraph.first_char) - paragraph.first_char, std::min(to, paragraph.mark()) - paragraph.first_char };
        out.push_back({ DeletedPiece::Kind::Text, q, range, with_mark, false });
        // Text boxes copied with the picture holding them are not put back a second time.
        q = copies_text_boxes(q, range) ? paragraph.last_nested + 1 : q + 1;
    }
    return out;
}

// Goes down one level per call: a table or row gives Paragraph pieces, which need a second call to
// become text. A Text piece comes back as it is, so repeated calls do no harm.
std::vector<DeletedPiece> DeletedContent::paragraphs_of(DeletedPiece const& piece) const
{
    auto const& paragraphs = m_original.paragraphs;
    switch (piece.kind) {
    case DeletedPiece::Kind::Text:
        return { piece };
    case DeletedPiece::Kind::Paragraph:
        return { DeletedPiece { DeletedPiece::Kind::Text, piece.index, { 0, paragraphs[piece.index].length }, true, true } };
    case DeletedPiece::Kind::Table:
    case DeletedPiece::Kind::Row:
        break;
    }
    std::vector<DeletedPiece> out;
    auto const& info = m_original.blocks[piece.index];
    // Stepping past last_nested leaves out text box paragraphs, which come with the paragraph that
    // holds them.
    for (uint32_t q = info.first_paragraph; q <= info.last_paragraph && q < paragraphs.size(); q = paragraphs[q].last_nested + 1)
        out.push_back({ DeletedPiece::Kind::Paragraph, q, {}, false, false });
    return out;
}

// Marking comes first, so that take_over sees the list without the bookmarks, comment ranges and
// other elements that marking drops.
void DeletedContent::ready(docx::ElementList& list)
{
    mark_deleted(list, m_import.blackline());
    m_import.take_over(list, m_from, m_to);
}

docx::ElementList DeletedContent::text(DeletedPiece const& piece)
{
    auto const* element = paragraph_element(piece.index);
    if (!element)
        return {};
    auto copy = m_copier.copy(element->children, piece.range, piece.whole);
    ready(copy);
    return copy;
}

// The shell is put in a list because marking and taking over work on lists. Only the paragraph's
// properties are copied, not its attributes.
docx::P DeletedContent::mark_of(uint32_t paragraph)
{
    docx::ElementList list;
    docx::P shell;
    if (auto const* element = paragraph_element(paragraph); element && element->ppr())
        shell.set_ppr(cursor::values::clone(*element->ppr()));
    list.push_back(docx::Element::make<docx::P>(std::move(shell)));
    ready(list);
    return std::move(*list.front().as<docx::P>());
}

// The mark and the content are made ready separately and then joined, so neither is marked or
// taken over twice. The range covers the full length with `whole` set, which brings the zero-width
// elements at both ends.
docx::Element DeletedContent::paragraph(uint32_t paragraph)
{
    docx::P whole = mark_of(paragraph);
    auto content = text(DeletedPiece { DeletedPiece::Kind::Text, paragraph, { 0, m_original.paragraphs[paragraph].length }, true, true });
    whole.children = std::move(content);
    return docx::Element::make<docx::P>(std::move(whole));
}

// Gives an empty paragraph where there is no story or the path finds no element, so the caller
// still gets an element to place.
docx::Element DeletedContent::block(uint32_t block)
{
    docx::ElementList list;
    if (m_story) {
        if (auto const* element = cursor::element_at_path(*m_story, m_original.blocks[block].path))
            list.push_back(element->clone());
    }
    ready(list);
    return list.empty() ? docx::Element::make<docx::P>() : std::move(list.front());
}

}
