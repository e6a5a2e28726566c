#include "document/Statistics.h"

#include "cursor/ElementText.h"
#include "cursor/PageQueries.h"
#include "document/OpenDocument.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/text/BreakClass.h"
#include "rendering/typesetting/PageLayout.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quarvel::document {

namespace {

// Counts words: a word ends at the first white space after it, at its paragraph's end and at
// the end of the document.
class WordCounter {
public:
    void character(char32_t c)
    {
        bool white = rendering::is_unicode_whitespace(c);
        if (white && !m_previous_white)
            ++m_words;
        m_previous_white = white;
    }
    void end_paragraph() { character(U'\n'); }
    uint64_t words() const { return m_words; }

private:
    uint64_t m_words { 0 };
    bool m_previous_white { true };
};

struct Counts {
    WordCounter words;
    uint64_t characters { 0 };
};

void count_blocks(std::span<cursor::LayoutBlock const> blocks, Counts& counts)
{
    for (auto const& top : blocks) {
        for (auto const* block : cursor::element_blocks(top)) {
            if (block->kind != cursor::LayoutBlockKind::Paragraph)
                continue;
            for (auto const& line : block->children) {
                if (line.kind != cursor::LayoutBlockKind::Line)
                    continue;
                for (auto const& glyph : line.glyphs) {
                    // The paragraph mark is drawn only while formatting marks are shown.
                    if (glyph.kind == rendering::paragraph_mark_glyph)
                        continue;
                    ++counts.characters;
                    if (glyph.has_code_point())
                        counts.words.character(static_cast<char32_t>(glyph.code_point));
                }
            }
            // A paragraph split over pages goes on on the next one.
            if (!block->is_split)
                counts.words.end_paragraph();
        }
    }
}

// The paragraphs below a block in order, a line feed between them (a table's cells stay
// apart); a paragraph's text as the cursor counts it.
void append_paragraphs_text(std::string& out, docx::Element const& element, bool& first)
{
    if (element.is(docx::Kind::P)) {
        if (!first)
            out.push_back('\n');
        first = false;
        out += cursor::element_text(element);
        return;
    }
    for (auto const& child : element.children().value_or(std::span<docx::Element const> {}))
        append_paragraphs_text(out, child, first);
}

// A body block that does not go on on the next page ends a piece of plain text.
bool ends_piece(cursor::LayoutBlock const& block)
{
    return cursor::advances_index(block);
}

}

std::string body_block_text(docx::Element const& element)
{
    std::string text;
    bool first = true;
    append_paragraphs_text(text, element, first);
    return first ? cursor::element_text(element) : text;
}

DocumentStatistics document_statistics(cursor::Canvas const& canvas)
{
    Counts counts;
    auto pages = canvas.pages();
    // A batch of pages rendered at a time, on several threads (their lines' glyphs may be laid
    // out again), then counted in order.
    constexpr size_t batch = 64;
    size_t const threads = pages.size() >= 8 ? rendering::shaping_threads(0) : 1;
    std::vector<std::shared_ptr<rendering::PageLayout const>> layouts;
    for (size_t from = 0; from < pages.size(); from += batch) {
        layouts.assign(std::min(batch, pages.size() - from), nullptr);
        rendering::for_each_index_in_parallel(layouts.size(), threads, [&](size_t k, size_t) {
            rendering::TextCache::Walk const walk;
            layouts[k] = pages[from + k]->transient_layout();
        });
        for (auto const& page : layouts) {
            count_blocks(page->header, counts);
            count_blocks(page->body, counts);
            for (auto const& note : page->footnotes)
                count_blocks(note.blocks, counts);
            for (auto const& note : page->endnotes)
                count_blocks(note.blocks, counts);
            count_blocks(page->footer, counts);
        }
    }
    counts.words.end_paragraph();
    return DocumentStatistics { pages.size(), counts.words.words(), counts.characters, canvas.laid_out_at() };
}

std::string OpenDocument::plain_text() const
{
    std::string text;
    if (is_pdf) {
        for (auto const& page : canvas.pages()) {
            for (auto const& block : page->layout()->body) {
                text += cursor::block_text(block);
                if (ends_piece(block))
                    text.push_back('|');
            }
        }
        return text;
    }
    for (auto const& element : docx.document.body.children) {
        text += body_block_text(element);
        text.push_back('|');
    }
    return text;
}

std::vector<TextBlock> OpenDocument::plain_text_blocks() const
{
    std::vector<TextBlock> blocks;
    if (is_pdf) {
        std::string running;
        for (auto const& page : canvas.pages()) {
            for (auto const& block : page->layout()->body) {
                running += cursor::block_text(block);
                if (!ends_piece(block))
                    continue;
                blocks.push_back(TextBlock { std::move(running), blocks.size() });
                running.clear();
            }
        }
        return blocks;
    }
    auto const& body = docx.document.body.children;
    blocks.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i)
        blocks.push_back(TextBlock { body_block_text(body[i]), i });
    return blocks;
}

}
