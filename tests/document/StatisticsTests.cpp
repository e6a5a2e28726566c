/*
 * Checks the word, character and page counts taken from laid-out pages, and the plain text read
 * from an open document. Most counting tests build glyphs by hand: line_of feeds paragraph_of,
 * canvas_of wraps the blocks into pages, and document_statistics counts the resulting canvas. That
 * way a test decides exactly where lines and pages break, with no fonts or shaping involved. The
 * dormant-page test instead lays out whole documents and compares two counts of one canvas. The
 * plain-text tests go through OpenDocument, with a docx body or, for a PDF, with a hand-built
 * canvas.
 */
#include "document/Statistics.h"

#include "CursorFixture.h"
#include "document/OpenDocument.h"
#include "rendering/DocumentLayout.h"
#include "rendering/DormantPages.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <functional>

namespace quarvel::document {

using cursor::test::make_document;
using rendering::LayoutBlock;
using rendering::LayoutBlockKind;

namespace {

// Tells paragraph_of whether to end the paragraph's last line with a mark glyph.
enum class Marks : uint8_t {
    Hidden,
    Shown,
};

// Makes one glyph per code point, not per byte, so the character counts expected below are code
// points: "a", a no-break space and "b" are four bytes but three glyphs. The text has to be valid
// UTF-8, because each decoded result is used as it comes.
LayoutBlock line_of(std::string_view text)
{
    LayoutBlock line;
    line.kind = LayoutBlockKind::Line;
    for (size_t offset = 0; offset < text.size();) {
        auto decoded = stdx::decode_utf8(text, offset);
        rendering::LayoutGlyph glyph;
        glyph.code_point = decoded->code_point;
        line.glyphs.push_back(glyph);
        offset += decoded->length;
    }
    return line;
}

// A paragraph block of lines; with marks shown its last line ends in a pilcrow glyph.
LayoutBlock paragraph_of(std::vector<std::string_view> lines, Marks marks = Marks::Hidden, bool continues = false)
{
    LayoutBlock block;
    block.kind = LayoutBlockKind::Paragraph;
    // A split paragraph goes on in the first paragraph of the next page that has text, so a word
    // cut at the page's end is counted once, with its rest.
    block.is_split = continues;
    for (auto text : lines)
        block.children.push_back(line_of(text));
    // The mark belongs to the last line, so a paragraph without lines gets none. Its glyph kind is
    // what tells it from a pilcrow typed as text.
    if (marks == Marks::Shown && !block.children.empty()) {
        rendering::LayoutGlyph mark;
        mark.kind = rendering::paragraph_mark_glyph;
        mark.code_point = 0xB6;
        block.children.back().glyphs.push_back(mark);
    }
    return block;
}

// Each outer element becomes one page and its blocks that page's body; an empty element still
// makes a page, one without text. The pages are taken by value because their blocks are moved out
// into the rendered pages.
cursor::Canvas canvas_of(std::vector<std::vector<LayoutBlock>> pages)
{
    std::vector<rendering::SharedPage> shared;
    for (auto& body : pages) {
        rendering::PageLayout page;
        page.body = std::move(body);
        shared.push_back(std::make_shared<rendering::RenderedPage const>(std::move(page)));
    }
    cursor::Canvas canvas;
    canvas.set_pages(std::move(shared), rendering::monotonic_now());
    return canvas;
}

}

TEST(Statistics, CountsWordsAndCharacters)
{
    struct Case {
        char const* name;
        std::vector<std::vector<LayoutBlock>> pages;
        uint64_t words;
        uint64_t characters;
    };
    // Neither a line break nor a paragraph break adds a character: "one" and "two" in two
    // paragraphs make 6. A paragraph's end does end the word, while a line's end does not, so "lo"
    // and "ng" on two lines are one word of 4 characters. White space counts as characters
    // wherever it stands.
    Case const cases[] = {
        { "two words, blanks between and after", { { paragraph_of({ "a b " }) } }, 2, 4 },
        { "blanks in a row and in front", { { paragraph_of({ "   a    b" }) } }, 2, 9 },
        { "no-break space and ideographic space separate", { { paragraph_of({ "a\xC2\xA0" "b\xE3\x80\x80" "c" }) } }, 3, 5 },
        { "zero-width space does not", { { paragraph_of({ "a\xE2\x80\x8B" "b" }) } }, 1, 3 },
        { "the last word of a paragraph and of the document", { { paragraph_of({ "one" }), paragraph_of({ "two" }) } }, 2, 6 },
        { "a wrapped word goes on on its next line", { { paragraph_of({ "lo", "ng" }) } }, 1, 4 },
        { "a paragraph going on on the next page", { { paragraph_of({ "to" }, Marks::Hidden, true) }, { paragraph_of({ "gether" }) } }, 1, 8 },
        { "a page going on with white space ends the word", { { paragraph_of({ "to" }, Marks::Hidden, true) }, { paragraph_of({ " gether" }) } }, 2, 9 },
        { "a page going on past a page without text", { { paragraph_of({ "a to" }, Marks::Hidden, true) }, {}, { paragraph_of({ "gether b" }) } }, 3, 12 },
        { "a page of one word going on both ways", { { paragraph_of({ "a to" }, Marks::Hidden, true) }, { paragraph_of({ "get" }, Marks::Hidden, true) }, { paragraph_of({ "her" }) } }, 2, 10 },
        { "formatting marks shown count the same", { { paragraph_of({ "one" }, Marks::Shown), paragraph_of({ "two" }, Marks::Shown) } }, 2, 6 },
        { "empty", {}, 0, 0 },
    };
    for (auto const& c : cases) {
        // A copy is laid out, so that c.pages still gives the expected page count below.
        auto pages = c.pages;
        auto canvas = canvas_of(std::move(pages));
        auto statistics = document_statistics(canvas);
        EXPECT_EQ(statistics.words, c.words) << c.name;
        EXPECT_EQ(statistics.characters, c.characters) << c.name;
        EXPECT_EQ(statistics.pages, c.pages.size()) << c.name;
        // The statistics carry the stamp of the layout they were counted from, which lets a holder
        // tell whether they still match the canvas.
        EXPECT_EQ(statistics.canvas_stamp, canvas.laid_out_at()) << c.name;
    }
}

// The document's count, not the pages': a header and a footer count once however many pages
// show them (another section's its own), and list labels count nothing; so the same text laid
// out on more pages counts the same.
TEST(Statistics, HeadersCountOnceAndLabelsNotAtAll)
{
    auto with_id = [](LayoutBlock block, docx::BlockId id) {
        block.block_id = id;
        return block;
    };
    // Puts the label in front of the text on the paragraph's first line, as glyphs of their own
    // kind. Only that kind sets them apart: "1." and a tab would otherwise add three characters
    // and run into the count of words.
    auto labelled = [](std::string_view label, std::string_view text) {
        LayoutBlock block = paragraph_of({ text });
        auto& glyphs = block.children.front().glyphs;
        std::vector<rendering::LayoutGlyph> label_glyphs;
        for (char c : label) {
            rendering::LayoutGlyph glyph;
            glyph.kind = static_cast<uint8_t>(rendering::GlyphKind::ListLabel);
            // Labels here are ASCII, so a byte is a code point; the cast keeps a signed char from
            // turning negative on its way to a wider type.
            glyph.code_point = static_cast<unsigned char>(c);
            label_glyphs.push_back(glyph);
        }
        glyphs.insert(glyphs.begin(), label_glyphs.begin(), label_glyphs.end());
        return block;
    };
    // The argument is how many body paragraphs go on each page, in spite of its name: 1, 2 and 6
    // give 6, 3 and 1 pages of the same six paragraphs.
    auto counted = [&](size_t pages_per_header) {
        // Six body paragraphs of two words each, numbered, spread over the pages; the first
        // three stand in a section with a header and a footer, the rest in one with others.
        std::vector<LayoutBlock> body;
        for (int k = 0; k < 6; ++k)
            body.push_back(labelled(std::to_string(k + 1) + ".\t", "Clause text"));
        std::vector<rendering::SharedPage> shared;
        for (size_t first = 0; first < body.size(); first += pages_per_header) {
            rendering::PageLayout layout;
            layout.body.assign(body.begin() + std::ptrdiff_t(first), body.begin() + std::ptrdiff_t(std::min(body.size(), first + pages_per_header)));
            // A page takes its section from its first paragraph. With two to a page the firsts are
            // 0, 2 and 4, so just the last page shows the second section's header and footer; with
            // six to a page there is one page, and the second section's are not shown at all.
            bool const second_section = first >= 3;
            // Both sections use the same words, so the block ids are what tells them apart: 10 and
            // 11 repeat on the first section's pages, 12 and 13 on the second's. Counting by text
            // would merge them, counting by page would add them up.
            layout.header = { with_id(paragraph_of({ "Master Services Agreement" }), second_section ? 12 : 10) };
            layout.footer = { with_id(paragraph_of({ "Confidential" }), second_section ? 13 : 11) };
            shared.push_back(std::make_shared<rendering::RenderedPage const>(std::move(layout)));
        }
        cursor::Canvas canvas;
        canvas.set_pages(std::move(shared), rendering::monotonic_now());
        return document_statistics(canvas);
    };
    // Two sections' headers (3 words) and footers (1 word): 8, and the body's 12.
    for (size_t per_page : { 1, 2, 6 }) {
        SCOPED_TRACE(per_page);
        auto const statistics = counted(per_page);
        EXPECT_EQ(statistics.pages, 6u / per_page);
        // With all six paragraphs on one page just the first section's header and footer are
        // there, which gives 16 words instead of 20.
        EXPECT_EQ(statistics.words, per_page == 6 ? 12u + 4u : 12u + 8u);
        // "Clause text" has 11 characters, the header 25 and the footer 12. That makes 66 + 37 =
        // 103 on a single page and 66 + 74 = 140 otherwise; the six labels would add 18 more if
        // they counted.
        EXPECT_EQ(statistics.characters, 6u * 11u + (per_page == 6 ? 1u : 2u) * (25u + 12u));
    }
}

// A count that keeps what it found on each page counts the pages laid out since as a fresh one
// counts every page.
TEST(Statistics, AKeptCountCountsChangedPagesAgain)
{
    std::vector<std::vector<LayoutBlock>> pages = {
        { paragraph_of({ "one two" }), paragraph_of({ "th" }, Marks::Hidden, true) },
        { paragraph_of({ "ree four " }, Marks::Hidden, true) },
        { paragraph_of({ "five" }) },
    };
    auto canvas = canvas_of(pages);
    WordCountCache cache;
    // The first call starts from an empty cache and fills it; the call after it finds the same
    // three pages there. Both have to agree with a count made without a cache.
    EXPECT_EQ(document_statistics(canvas, cache), document_statistics(canvas));
    EXPECT_EQ(document_statistics(canvas, cache).words, 5u);
    // The cache holds one entry for each page of the canvas last counted.
    ASSERT_EQ(cache.pages.size(), 3u);

    // The middle page laid out again: a blank at its start ends the word the first page began.
    std::vector<rendering::SharedPage> changed(canvas.pages().begin(), canvas.pages().end());
    rendering::PageLayout middle;
    // "th" and "ree" were one word over the page break, giving 5 words. With the blank in front
    // they are two, so a change on the middle page alters what the unchanged first page's last
    // word comes to: 6 words, and 7 + 2 + 10 + 4 = 23 characters.
    middle.body = { paragraph_of({ " ree four " }, Marks::Hidden, true) };
    changed[1] = std::make_shared<rendering::RenderedPage const>(std::move(middle));
    canvas.set_pages(changed, rendering::monotonic_now());
    auto const counted = document_statistics(canvas, cache);
    EXPECT_EQ(counted, document_statistics(canvas));
    EXPECT_EQ(counted.words, 6u);
    EXPECT_EQ(counted.characters, 23u);

    // A page dropped and the others kept.
    changed.erase(changed.begin() + 1);
    canvas.set_pages(changed, rendering::monotonic_now());
    EXPECT_EQ(document_statistics(canvas, cache), document_statistics(canvas));
    EXPECT_EQ(cache.pages.size(), 2u);
}

// Paragraphs of one line with white space before, after and between their words, empty ones,
// tabs and list labels, and longer ones between them.
docx::Docx dormant_count_document()
{
    char const* const texts[] = { "Clause binds the parties.", "   indented words", "trailing words   ", "", "\t tabbed\tword", "one", "  ", "a  b   c" };
    std::string body;
    for (int k = 0; k < 400; ++k) {
        // Every ninth paragraph is a long one, with a run of 200 letters that offers no blank to
        // break at. The others go through the eight short texts in turn.
        std::string const text = k % 9 == 8 ? std::string(60, 'w') + " runs on over lines of the page, " + std::string(200, 'x') : texts[k % 8];
        // Every fifth paragraph is numbered. As 5, 8 and 9 share no factor, 400 paragraphs bring
        // each short text and the long one both with and without a label.
        std::string const numbered = k % 5 == 0 ? "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>" : "";
        // Without xml:space="preserve" the blanks at either end of a text could be dropped on
        // reading, and those are what the count is tried on.
        body += "<w:p>" + numbered + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
    }
    auto document = make_document(body + "<w:sectPr/>");
    // The paragraphs name numId 1, which leads through this num to abstractNum 1 and its decimal
    // labels "1.", "2." and so on.
    document.numbering = docx::parse_fixed<docx::Numbering>("<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                                            "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                                                            "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>");
    return document;
}

// Pages far from the view let go of their one-line paragraphs' shaped records: a word count
// reads those from their records, nothing shaping them again (what would is detached while it
// counts), and counts what it counts of the pages awake.
TEST(Statistics, PagesOfDormantParagraphsCountAsAwake)
{
    struct Case {
        char const* what;
        std::function<std::optional<docx::Docx>()> document;
    };
    Case const cases[] = {
        { "spaced paragraphs", [] { return dormant_count_document(); } },
        { "design partner agreement", [] { return cursor::test::repeated_corpus_document("legal/common-paper-design-partner-agreement.docx", 3); } },
        { "mutual NDA", [] { return cursor::test::repeated_corpus_document("legal/common-paper-mutual-nda.docx", 12); } },
        { "footnotes", [] { return cursor::test::repeated_corpus_document("poi/form_footnotes.docx", 12); } },
    };
    for (auto const& c : cases) {
        auto document = c.document();
        ASSERT_TRUE(document) << c.what;
        auto context = rendering::LayoutContext::with_builtin_fonts();
        rendering::DocumentLayout layout;
        cursor::Canvas canvas;
        rendering::LayoutPackage::update_until_paginated(context, layout, *document, canvas, 2048);
        auto const awake = document_statistics(canvas);
        // A floor on the words, so that two equal counts of a nearly empty document cannot pass
        // for agreement.
        ASSERT_GT(awake.words, 100u) << c.what;
        size_t slept = 0;
        for (auto const& page : canvas.pages())
            page->release();
        for (size_t p = 0; p < canvas.pages().size(); ++p)
            slept += rendering::DormantPages::sleep(layout, p, context, 1.0f);
        // Shows that paragraphs really went dormant; if none had, the second count would merely
        // repeat the first.
        ASSERT_GT(slept, 50u) << c.what;
        layout.waker.get()->detach();
        auto const asleep = document_statistics(canvas);
        rendering::DormantPages::adopt(layout);
        EXPECT_EQ(asleep.pages, awake.pages) << c.what;
        EXPECT_EQ(asleep.words, awake.words) << c.what;
        EXPECT_EQ(asleep.characters, awake.characters) << c.what;
    }
}

TEST(Statistics, PlainTextOfADocxBody)
{
    auto record = OpenDocument::blank();
    record.docx = make_document("<w:p><w:r><w:t>first</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
    // Each block of the body ends with "|", the last one too, and a table is one block: its cell's
    // text stands where a paragraph's would. The blocks are numbered from 0 in body order.
    EXPECT_EQ(record.plain_text(), "first|cell|");
    EXPECT_EQ(record.plain_text_blocks(), (std::vector<TextBlock> { { "first", 0 }, { "cell", 1 } }));

    record.docx = make_document("");
    EXPECT_EQ(record.plain_text(), "");
    EXPECT_TRUE(record.plain_text_blocks().empty());
}

// The cells of a table (and the paragraphs in them) stay apart in the text the assistant reads.
TEST(Statistics, PlainTextKeepsTheCellsOfATableApart)
{
    auto record = OpenDocument::blank();
    record.docx = make_document("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>one</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p></w:tc></w:tr>"
                                "<w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>");
    // Inside a table a newline stands between paragraphs, whether they share a cell, a row or a
    // nested table. There are five here, the fifth being the empty one after the inner table, so
    // four newlines join them and the text ends in one.
    EXPECT_EQ(record.plain_text(), "one\ntwo\nthree\ninner\n|after|");
    EXPECT_EQ(record.plain_text_blocks(), (std::vector<TextBlock> { { "one\ntwo\nthree\ninner\n", 0 }, { "after", 1 } }));
}

TEST(Statistics, PlainTextOfAPdfJoinsAParagraphSplitOverPages)
{
    auto record = OpenDocument::blank();
    record.is_pdf = true;
    // The text of a PDF comes from its laid-out pages. The split paragraph and its rest make one
    // block, so "together" is number 1 and its second half takes no number of its own.
    record.canvas = canvas_of({ { paragraph_of({ "one" }), paragraph_of({ "to" }, Marks::Hidden, true) }, { paragraph_of({ "gether" }) } });
    EXPECT_EQ(record.plain_text(), "one|together|");
    EXPECT_EQ(record.plain_text_blocks(), (std::vector<TextBlock> { { "one", 0 }, { "together", 1 } }));
}

}
