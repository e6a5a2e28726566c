#include "document/Statistics.h"

#include "cursor/ElementText.h"
#include "cursor/PageQueries.h"
#include "document/OpenDocument.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/text/BreakClass.h"
#include "rendering/typesetting/PageLayout.h"
#include "rendering/typesetting/PageRenderer.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quarvel::document {

namespace {

// Counts the words of one page: a word ends at the first white space after it, at its
// paragraph's end and at the end of the document; the page starts as if after white space.
class PageWordCounter {
public:
    void character(char32_t c)
    {
        bool white = rendering::is_unicode_whitespace(c);
        if (!m_count.counted_any) {
            m_count.counted_any = true;
            m_count.starts_white = white;
        }
        if (white && !m_previous_white)
            ++m_count.words;
        m_previous_white = white;
    }
    void end_paragraph() { character(U'\n'); }
    // A whole paragraph of one line known by its record.
    void whole_paragraph(rendering::DormantLineText const& text)
    {
        m_count.characters += text.entries();
        if (text.any_character) {
            character(text.starts_white ? U' ' : U'x');
            m_count.words += text.words_ended;
            m_previous_white = text.ends_white;
        }
        end_paragraph();
    }
    void count_character() { ++m_count.characters; }
    PageWordCount done()
    {
        m_count.ends_in_word = !m_previous_white;
        return m_count;
    }

private:
    PageWordCount m_count;
    bool m_previous_white { true };
};

void count_blocks(std::span<cursor::LayoutBlock const> blocks, PageWordCounter& counts)
{
    for (auto const& top : blocks) {
        for (auto const* block : cursor::element_blocks(top)) {
            if (block->kind != cursor::LayoutBlockKind::Paragraph)
                continue;
            for (auto const& line : block->children) {
                if (line.kind != cursor::LayoutBlockKind::Line)
                    continue;
                for (auto const& glyph : line.glyphs) {
                    // The paragraph mark is drawn only while formatting marks are shown; a list
                    // label is the layout's, not the document's text.
                    if (glyph.kind == rendering::paragraph_mark_glyph || glyph.kind == static_cast<uint8_t>(rendering::GlyphKind::ListLabel))
                        continue;
                    counts.count_character();
                    if (glyph.has_code_point())
                        counts.character(static_cast<char32_t>(glyph.code_point));
                }
            }
            // A paragraph split over pages goes on on the next one.
            if (!block->is_split)
                counts.end_paragraph();
        }
    }
}

// A header or footer stands whole on its page: its words end with it.
MarginWordCount count_margin(std::span<cursor::LayoutBlock const> blocks)
{
    MarginWordCount margin;
    if (blocks.empty())
        return margin;
    PageWordCounter counts;
    count_blocks(blocks, counts);
    auto const counted = counts.done();
    margin.first_block = blocks.front().block_id;
    margin.characters = counted.characters;
    margin.words = counted.words + (counted.ends_in_word ? 1 : 0);
    return margin;
}

PageWordCount count_page(rendering::PageLayout const& page)
{
    PageWordCounter counts;
    count_blocks(page.body, counts);
    for (auto const& note : page.footnotes)
        count_blocks(note.blocks, counts);
    for (auto const& note : page.endnotes)
        count_blocks(note.blocks, counts);
    PageWordCount count = counts.done();
    count.header = count_margin(page.header);
    count.footer = count_margin(page.footer);
    return count;
}

// A page holding dormant paragraphs is counted from its nodes, a dormant paragraph from its
// record (rendering it would shape it again), each other node rendered for its text alone.
PageWordCount count_page(rendering::PaginatedPage const& page)
{
    std::vector<cursor::LayoutBlock> blocks;
    auto render = [&](std::span<rendering::LayoutNode const> nodes) -> std::vector<cursor::LayoutBlock> const& {
        blocks.clear();
        for (auto const& node : nodes)
            rendering::PageRenderer::render_node({}, node, blocks, rendering::RenderedGlyphs::TextOnly);
        return blocks;
    };
    PageWordCounter counts;
    for (auto const& node : page.body) {
        if (auto const* dormant = node.as_dormant())
            counts.whole_paragraph(dormant->text);
        else
            count_blocks(render({ &node, 1 }), counts);
    }
    for (auto const* notes : { &page.footnotes, &page.endnotes }) {
        for (auto const& note : *notes)
            count_blocks(render(note.nodes), counts);
    }
    PageWordCount count = counts.done();
    if (page.header)
        count.header = count_margin(render(*page.header));
    if (page.footer)
        count.footer = count_margin(render(*page.footer));
    return count;
}

PageWordCount count_page(cursor::SharedPage const& page)
{
    auto const* source = page->source();
    return source && source->dormant > 0 ? count_page(*source) : count_page(*page->text_layout());
}

// Adds a header's or footer's count the first time its first block comes; one without a block
// id is counted wherever it shows.
void add_margin(MarginWordCount const& margin, std::unordered_set<docx::BlockId>& counted, uint64_t& words, uint64_t& characters)
{
    if (margin.words == 0 && margin.characters == 0)
        return;
    if (margin.first_block != 0 && !counted.insert(margin.first_block).second)
        return;
    words += margin.words;
    characters += margin.characters;
}

// What names a page for the cache: the paginated page it is rendered from (the same when the
// page only moved on the canvas), else the page itself.
std::weak_ptr<void const> page_identity(cursor::SharedPage const& page)
{
    if (auto const& source = page->shared_source())
        return source;
    return page;
}

void const* page_address(cursor::SharedPage const& page)
{
    if (auto const* source = page->source())
        return source;
    return page.get();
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
    WordCountCache fresh;
    return document_statistics(canvas, fresh);
}

DocumentStatistics document_statistics(cursor::Canvas const& canvas, WordCountCache& cache)
{
    auto pages = canvas.pages();
    std::unordered_map<void const*, size_t> known;
    known.reserve(cache.pages.size());
    for (size_t i = 0; i < cache.pages.size(); ++i)
        known.emplace(cache.pages[i].address, i);
    std::vector<WordCountCache::Page> counted(pages.size());
    std::vector<size_t> missing;
    for (size_t p = 0; p < pages.size(); ++p) {
        void const* address = page_address(pages[p]);
        auto const found = known.find(address);
        // A page that lives is the only one at its address.
        if (found != known.end() && !cache.pages[found->second].page.expired()) {
            counted[p] = cache.pages[found->second];
            continue;
        }
        counted[p].page = page_identity(pages[p]);
        counted[p].address = address;
        missing.push_back(p);
    }
    cache.pages.clear();
    // Each page is rendered for its count alone, its text without its glyphs' places (no line
    // is laid out again, no dormant paragraph shaped), and let go: the threads hold one page
    // each.
    size_t const threads = missing.size() >= 8 ? rendering::shaping_threads(0) : 1;
    rendering::for_each_index_in_parallel(missing.size(), threads, [&](size_t k, size_t) {
        counted[missing[k]].count = count_page(pages[missing[k]]);
    });
    uint64_t words = 0;
    uint64_t characters = 0;
    bool in_word = false;
    std::unordered_set<docx::BlockId> margins;
    for (auto const& page : counted) {
        add_margin(page.count.header, margins, words, characters);
        add_margin(page.count.footer, margins, words, characters);
        characters += page.count.characters;
        if (!page.count.counted_any)
            continue;
        if (in_word && page.count.starts_white)
            ++words;
        words += page.count.words;
        in_word = page.count.ends_in_word;
    }
    if (in_word)
        ++words;
    cache.pages = std::move(counted);
    return DocumentStatistics { pages.size(), words, characters, canvas.laid_out_at() };
}

std::string OpenDocument::plain_text() const
{
    std::string text;
    if (is_pdf) {
        for (auto const& page : canvas.pages()) {
            for (auto const& block : page->text_layout()->body) {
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
            for (auto const& block : page->text_layout()->body) {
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
