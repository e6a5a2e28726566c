/*
 * Computes page, block, line and glyph rectangles by plain arithmetic instead of measuring fonts.
 * One running position, made of the last page's top and the lines used on it, is shared by each
 * step that places text, so order matters: the body opens the pages, notes and comments then go
 * onto the first one, and the pages are moved out last. Paragraphs and tables directly in the body
 * can break across pages, while nested ones are laid out whole. A separate walk gathers the
 * paragraph texts by the same container test, so its list matches the body's blocks.
 */
#include "SyntheticPages.h"

#include "cursor/ElementText.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/Tr.h"
#include "stdx/Utf8.h"

namespace quarvel::cursor::test {

namespace {

std::u32string code_points(std::string const& text)
{
    std::u32string out;
    for (size_t at = 0; at < text.size();) {
        auto decoded = stdx::decode_utf8(text, at);
        out.push_back(decoded ? decoded->code_point : U'\uFFFD');
        // A byte that does not decode becomes one U+FFFD and moves on by a single byte, so
        // malformed text still ends the loop.
        at += decoded ? decoded->length : 1;
    }
    return out;
}

// For "ab" at x 0 and y 40 the line spans 0 to 20 across and 40 to 60 down, with glyphs at 0 to 10
// and 10 to 20. Empty text gives a line with no width and no glyphs that keeps its height.
LayoutBlock line_block(std::u32string_view text, float x, float y)
{
    LayoutBlock line;
    line.kind = LayoutBlockKind::Line;
    line.rect = Rect { x, y, x + 10 * static_cast<float>(text.size()), y + 20 };
    line.glyphs.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        LayoutGlyph glyph;
        glyph.code_point = text[i];
        glyph.rect = Rect { x + 10 * static_cast<float>(i), y, x + 10 * static_cast<float>(i + 1), y + 20 };
        line.glyphs.push_back(glyph);
    }
    return line;
}

uint32_t block_id_of(docx::Element const& element)
{
    if (auto const* paragraph = element.as<docx::P>())
        return paragraph->block_id;
    if (auto const* table = element.as<docx::Tbl>())
        return table->block_id;
    if (auto const* row = element.as<docx::Tr>())
        return row->block_id;
    if (auto const* cell = element.as<docx::Tc>())
        return cell->block_id;
    if (auto const* control = element.as<docx::Sdt>())
        return control->block_id;
    return 0;
}

// Shared by the layout and collect_texts, so both go down into the same elements. A kind added
// here also needs a case in block_id_of, or its block gets id 0.
bool is_shown_container(docx::Element const& element)
{
    return element.is(docx::Kind::Tbl) || element.is(docx::Kind::Tr) || element.is(docx::Kind::Tc) || element.is(docx::Kind::Sdt);
}

class Layout {
public:
    // A line length of 0 would keep the loop in lines_of from ever advancing, and 0 lines a page
    // would open a new page before each line of a body paragraph, so both are raised to at least
    // 1.
    Layout(size_t line_length, size_t lines_per_page)
        : m_line_length(std::max<size_t>(line_length, 1))
        , m_lines_per_page(std::max<size_t>(lines_per_page, 1))
    {
    }

    std::vector<std::u32string> lines_of(docx::P const& paragraph) const
    {
        std::u32string text = code_points(elements_text(paragraph.children));
        std::vector<std::u32string> lines;
        // Cuts by code points, not bytes: 25 of them at a line length of 10 give lines of 10, 10
        // and 5.
        for (size_t at = 0; at < text.size(); at += m_line_length)
            lines.push_back(text.substr(at, m_line_length));
        // An empty paragraph still gets one line, so it takes up a row and its block has a child.
        if (lines.empty())
            lines.emplace_back();
        return lines;
    }

    // A block standing for an element, laid out whole at the running line.
    LayoutBlock block_for(docx::Element const& element, uint64_t section, float x)
    {
        if (auto const* paragraph = element.as<docx::P>()) {
            LayoutBlock block;
            block.kind = LayoutBlockKind::Paragraph;
            block.block_id = paragraph->block_id;
            block.section_index = section;
            block.rect = Rect::empty();
            for (auto const& text : lines_of(*paragraph)) {
                block.children.push_back(line_block(text, x, next_y()));
                block.rect.unite(block.children.back().rect);
            }
            return block;
        }
        if (is_shown_container(element)) {
            LayoutBlock block;
            block.kind = LayoutBlockKind::Container;
            block.block_id = block_id_of(element);
            block.rect = Rect::empty();
            // The cells of a row start 100 units further right each, the third at x + 200. Their
            // lines still take the one running line, so a cell's text also lies below that of the
            // cell before it.
            float inner = x;
            for (auto const& child : element.children().value_or(std::span<docx::Element const> {})) {
                block.children.push_back(block_for(child, section, inner));
                // An empty block stays in the list, which keeps block positions equal to child
                // positions, but it does not widen the rectangle.
                if (block.children.back().kind != LayoutBlockKind::Empty)
                    block.rect.unite(block.children.back().rect);
                if (element.is(docx::Kind::Tr))
                    inner += 100;
            }
            return block;
        }
        return LayoutBlock {};
    }

    void lay_out_body(docx::Docx const& document)
    {
        new_page(0);
        uint64_t section = 0;
        for (auto const& element : document.document.body.children) {
            if (auto const* paragraph = element.as<docx::P>()) {
                lay_out_paragraph(*paragraph, section);
            } else if (element.is(docx::Kind::Tbl)) {
                lay_out_table(element, section);
            } else {
                current().body.push_back(block_for(element, section, 0));
            }
            // Counted only after the element is placed, because the paragraph that ends a section
            // still belongs to it.
            if (docx::ends_section(element))
                ++section;
        }
    }

    void lay_out_notes(docx::Docx const& document)
    {
        auto& first = m_pages.front();
        // The lists are walked by address so that the pointer itself tells, when an area is
        // stored, whether it belongs with the footnotes or the endnotes.
        for (auto const* notes : { &document.footnotes.children, &document.endnotes.children }) {
            for (auto const& note : *notes) {
                if (docx::is_separator_note(note))
                    continue;
                auto id = docx::note_id(note);
                if (!id)
                    continue;
                rendering::NoteLayout area;
                area.note_id = id;
                for (auto const& child : note.children().value_or(std::span<docx::Element const> {}))
                    area.blocks.push_back(block_for(child, 0, 0));
                (notes == &document.footnotes.children ? first.footnotes : first.endnotes).push_back(std::move(area));
            }
        }
        for (auto const& comment : document.comments.children) {
            auto id = docx::comment_id(comment);
            if (!id)
                continue;
            LayoutBlock block;
            block.kind = LayoutBlockKind::Comment;
            block.comment_id = id;
            block.rect = Rect::empty();
            for (auto const& child : comment.children().value_or(std::span<docx::Element const> {})) {
                block.children.push_back(block_for(child, 0, 700));
                if (block.children.back().kind != LayoutBlockKind::Empty)
                    block.rect.unite(block.children.back().rect);
            }
            first.body.push_back(std::move(block));
        }
    }

    // Moves the pages out, so it can be called only once, after all laying out.
    std::vector<SharedPage> pages()
    {
        std::vector<SharedPage> out;
        out.reserve(m_pages.size());
        for (auto& page : m_pages)
            out.push_back(std::make_shared<rendering::RenderedPage const>(std::move(page)));
        return out;
    }

private:
    PageLayout& current() { return m_pages.back(); }

    void new_page(uint64_t section)
    {
        PageLayout& page = m_pages.emplace_back();
        // The new page is already counted here, so the first top is 0. With 3 lines a page, each
        // page is 60 high with a gap of 20 below it, giving tops of 0, 80 and 160.
        m_top = static_cast<float>(m_pages.size() - 1) * (20 * static_cast<float>(m_lines_per_page) + 20);
        page.page_rect = Rect { 0, m_top, 10 * static_cast<float>(m_line_length) + 800, m_top + 20 * static_cast<float>(m_lines_per_page) };
        page.section_index = section;
        m_lines = 0;
    }

    float next_y()
    {
        return m_top + 20 * static_cast<float>(m_lines++);
    }

    // With 3 lines a page and 2 already used, a paragraph of 3 lines becomes a split piece of 1
    // line and a last piece of 2. Both carry the same block id, and is_split is set only on pieces
    // that continue on another page.
    void lay_out_paragraph(docx::P const& paragraph, uint64_t section)
    {
        auto lines = lines_of(paragraph);
        LayoutBlock piece;
        auto start_piece = [&] {
            piece = LayoutBlock {};
            piece.kind = LayoutBlockKind::Paragraph;
            piece.block_id = paragraph.block_id;
            piece.section_index = section;
            piece.rect = Rect::empty();
        };
        start_piece();
        for (auto const& text : lines) {
            if (m_lines >= m_lines_per_page) {
                // When the page was full before the paragraph's first line, there is nothing to
                // store, so no empty piece is left on the old page.
                if (!piece.children.empty()) {
                    piece.is_split = true;
                    current().body.push_back(std::move(piece));
                    start_piece();
                }
                new_page(section);
            }
            piece.children.push_back(line_block(text, 0, next_y()));
            piece.rect.unite(piece.children.back().rect);
        }
        current().body.push_back(std::move(piece));
    }

    // A table split between rows where a page is full.
    void lay_out_table(docx::Element const& table, uint64_t section)
    {
        auto start_piece = [&] {
            LayoutBlock piece;
            piece.kind = LayoutBlockKind::Container;
            piece.block_id = block_id_of(table);
            piece.rect = Rect::empty();
            return piece;
        };
        LayoutBlock piece = start_piece();
        auto children = table.children().value_or(std::span<docx::Element const> {});
        for (size_t i = 0; i < children.size(); ++i) {
            piece.children.push_back(block_for(children[i], section, 0));
            if (piece.children.back().kind != LayoutBlockKind::Empty)
                piece.rect.unite(piece.children.back().rect);
            // Checked after a whole row, so a row is never cut, and only while more children
            // follow, so a table that just fills its page leaves no empty piece on the next.
            if (m_lines >= m_lines_per_page && i + 1 < children.size()) {
                piece.is_split = true;
                current().body.push_back(std::move(piece));
                new_page(section);
                piece = start_piece();
            }
        }
        current().body.push_back(std::move(piece));
    }

    size_t m_line_length;
    size_t m_lines_per_page;
    std::vector<PageLayout> m_pages;
    float m_top { 0 };
    // Can exceed m_lines_per_page, since nested blocks take lines without a check, so the limit is
    // tested with >= and not with equality.
    size_t m_lines { 0 };
};

void collect_texts(std::span<docx::Element const> list, std::vector<std::string>& out)
{
    for (auto const& element : list) {
        if (auto const* paragraph = element.as<docx::P>())
            out.push_back(elements_text(paragraph->children));
        else if (is_shown_container(element))
            collect_texts(*element.children(), out);
    }
}

}

std::vector<SharedPage> synthetic_pages(docx::Docx const& document, size_t line_length, size_t lines_per_page)
{
    Layout layout(line_length, lines_per_page);
    layout.lay_out_body(document);
    layout.lay_out_notes(document);
    return layout.pages();
}

std::vector<std::string> shown_paragraph_texts(docx::Docx const& document)
{
    std::vector<std::string> texts;
    collect_texts(document.document.body.children, texts);
    return texts;
}

}
