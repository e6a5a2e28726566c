/*
 * Builds small PDFs in memory from handwritten content streams and checks what is read back from
 * them. Most tests go from MiniPdf through parse to collect_text and look at the glyph records:
 * character, box, pen origin and advance. PDF measures y upwards and the records measure it
 * downwards, so text at 700 on a page 792 high has its baseline at 92, a number many checks use.
 * The tests at the end open whole documents with pdf_open and check page sizes, the pages without
 * text and the canvas.
 */
#include "MiniPdf.h"

#include "cursor/PageQueries.h"
#include "pdf/PdfOpen.h"

#include <gtest/gtest.h>

#include <map>

namespace quarvel::pdf {
namespace {

using quarvel::test::helvetica;
using quarvel::test::MiniPdf;

// A failed parse is reported by the expectation, and std::get then throws, so the test ends there
// and does not go on with a missing document.
ParsedPdf parse(std::string bytes)
{
    auto parsed = ParsedPdf::parse(std::move(bytes), "");
    EXPECT_TRUE(std::holds_alternative<ParsedPdf>(parsed));
    return std::move(std::get<ParsedPdf>(parsed));
}

// Pages count from 0. The document lives only during this call, so tests that need it afterwards,
// such as the one for the glyph limit, call parse themselves.
std::vector<PageGlyph> page_glyphs(MiniPdf const& pdf, uint64_t page = 0)
{
    ParsedPdf document = parse(pdf.bytes());
    PageText text = document.collect_text(page);
    EXPECT_TRUE(text.complete);
    return text.glyphs;
}

// Keeps the order of the records and gives one char for each; characters beyond ASCII become '?',
// so a no-break space cannot be told from other such characters here.
std::string characters(std::vector<PageGlyph> const& glyphs)
{
    std::string out;
    for (auto const& glyph : glyphs)
        out += glyph.character < 0x80 ? static_cast<char>(glyph.character) : '?';
    return out;
}

using quarvel::test::letter;

TEST(CollectingDevice, RecordsPerTextRenderingMode)
{
    // Mode k draws the letter 'a' + k.
    std::string content = "BT /F1 20 Tf 72 700 Td ";
    // Mode 0 adds "0 Tr (a) Tj ", mode 1 "1 Tr (b) Tj " and so on, all in one text object.
    for (int mode = 0; mode < 8; ++mode)
        content += std::to_string(mode) + " Tr (" + std::string(1, char('a' + mode)) + ") Tj ";
    content += "ET";
    MiniPdf pdf;
    pdf.add_page(letter + helvetica, content);
    std::map<char, int> counts;
    for (char c : characters(page_glyphs(pdf)))
        ++counts[c];
    // Modes 2 and 6 both fill and stroke, so c and g are recorded twice. Mode 3 is invisible text,
    // yet d is recorded. Mode 7 only adds to the clip, and h has no entry; since whole maps are
    // compared, a stray record of it would fail the test.
    std::map<char, int> const expected { { 'a', 1 }, { 'b', 1 }, { 'c', 2 }, { 'd', 1 }, { 'e', 1 }, { 'f', 1 }, { 'g', 2 } };
    EXPECT_EQ(counts, expected);
}

TEST(CollectingDevice, FilledAndStrokedGlyphsAreEqualRecordsInARow)
{
    MiniPdf pdf;
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 72 700 Td 2 Tr (x) Tj ET");
    auto glyphs = page_glyphs(pdf);
    // One record for the fill and one for the stroke; code that reads the records has to expect
    // such pairs.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].rect, glyphs[1].rect);
}

TEST(CollectingDevice, GlyphBoxesInPageSpace)
{
    MiniPdf pdf;
    // 'H' at (100, 700), size 20: page space has y down from the page height 792.
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td (H) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].character, uint32_t('H'));
    // The outline of H begins about 1.6 points to the right of the pen at 100, so the box is the
    // outline's and not the advance's.
    EXPECT_NEAR(glyphs[0].rect.min_x, 101.6, 0.5);
    // The outline's control-point box: baseline at 92, cap height about 0.72 em above it.
    EXPECT_NEAR(glyphs[0].rect.max_y, 92, 0.01);
    EXPECT_NEAR(glyphs[0].rect.min_y, 92 - 14.4, 0.5);
    // Opaque black, the colour PDF starts a page with, with alpha in the top byte.
    EXPECT_EQ(glyphs[0].color, 0xFF000000u);
}

TEST(CollectingDevice, SpacesTakeTheAdvanceBox)
{
    MiniPdf pdf;
    // A Helvetica space is 278 units wide; the box reaches 500 units up and 50 down.
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td ( ) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].character, 0x20u);
    EXPECT_NEAR(glyphs[0].rect.min_x, 100, 1e-4);
    // 278 units of 1000 at 20 points are 5.56.
    EXPECT_NEAR(glyphs[0].rect.max_x, 100 + 5.56, 1e-3);
    // 500 units at 20 points are 10, and 50 units are 1; up is subtracted, as y runs down.
    EXPECT_NEAR(glyphs[0].rect.min_y, 92 - 10, 1e-3);
    EXPECT_NEAR(glyphs[0].rect.max_y, 92 + 1, 1e-3);
}

TEST(CollectingDevice, AdvanceBoxesAreAtLeastOnePoint)
{
    MiniPdf pdf;
    // No horizontal scale: the space's advance is 0 wide.
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 0 Tz 100 700 Td ( ) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    // The width of 0 is raised to 1, so even this space has a box with some area.
    EXPECT_EQ(glyphs[0].rect.max_x - glyphs[0].rect.min_x, 1);
}

TEST(CollectingDevice, ZeroWidthSpaceHasAnEmptyOutlineBox)
{
    // U+200B is not white space: its box is the outline's, and a space has no outline.
    MiniPdf pdf;
    // Codes are one byte long, and code 20, the space in the content, is given the meaning U+200B.
    // The glyph drawn is still the font's space.
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def "
                       "1 begincodespacerange <00> <FF> endcodespacerange "
                       "1 beginbfchar <20> <200B> endbfchar endcmap "
                       "CMapName currentdict /CMap defineresource pop end end";
    // The stream is added first because the font refers to it by the object number returned here.
    int to_unicode = pdf.add_stream("", cmap);
    int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
    pdf.add_page(letter + "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>", "BT /F1 20 Tf 100 700 Td ( ) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].character, 0x200Bu);
    // The empty box is all zeros and not at the pen position, so it says nothing about where the
    // character stands.
    EXPECT_EQ(glyphs[0].rect, (rendering::Rect { 0, 0, 0, 0 }));
}

TEST(CollectingDevice, LigatureAndEmptyToUnicodeEntries)
{
    MiniPdf pdf;
    // Code 66 stands for two characters, f and i, and code 01 for none. The h has no entry and is
    // expected to keep its own letter.
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def "
                       "1 begincodespacerange <00> <FF> endcodespacerange "
                       "2 beginbfchar <66> <00660069> <01> <> endbfchar endcmap "
                       "CMapName currentdict /CMap defineresource pop end end";
    int to_unicode = pdf.add_stream("", cmap);
    int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
    // The doubled backslash leaves an octal escape for the PDF string, which there becomes the
    // single byte 1.
    pdf.add_page(letter + "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>", "BT /F1 20 Tf 100 700 Td (f\\001h) Tj ET");
    auto glyphs = page_glyphs(pdf);
    // Three codes give four records: two for the ligature and one for each of the others.
    ASSERT_EQ(glyphs.size(), 4u);
    // Every letter of the ligature, each with its share of the glyph's box and advance; an
    // empty entry (and no glyph name to fall back on) gives a no-break space.
    EXPECT_EQ(glyphs[0].character, uint32_t('f'));
    EXPECT_EQ(glyphs[1].character, uint32_t('i'));
    EXPECT_EQ(glyphs[2].character, 0xA0u);
    EXPECT_EQ(glyphs[3].character, uint32_t('h'));
    EXPECT_FLOAT_EQ(glyphs[0].rect.max_x, glyphs[1].rect.min_x);
    EXPECT_FLOAT_EQ(glyphs[0].rect.max_x - glyphs[0].rect.min_x, glyphs[1].rect.max_x - glyphs[1].rect.min_x);
    EXPECT_GT(glyphs[0].rect.max_x, glyphs[0].rect.min_x);
    EXPECT_EQ(glyphs[0].rect.min_y, glyphs[1].rect.min_y);
    // Helvetica's f is 278 units wide: at 20 points each letter advances 2.78.
    EXPECT_NEAR(glyphs[0].advance.x, 2.78, 1e-3);
    EXPECT_NEAR(glyphs[1].origin.x, glyphs[0].origin.x + 2.78, 1e-3);
    // The no-break space counts as whitespace: an advance box, however wide the font says.
    EXPECT_NEAR(glyphs[2].rect.max_y - glyphs[2].rect.min_y, 11, 1e-3);
}

TEST(CollectingDevice, Type3GlyphsSpanOneHundredUnits)
{
    MiniPdf pdf;
    // The glyph paints a square of 1000 units, which would be 50 points wide at this size. The box
    // expected below is much narrower, so it does not come from the drawing.
    int proc = pdf.add_stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
    int font = pdf.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                       "/CharProcs << /square "
        + std::to_string(proc) + " 0 R >> /Encoding << /Type /Encoding /Differences [65 /square] >> "
                                 "/FirstChar 65 /LastChar 65 /Widths [1000] >>");
    pdf.add_page(letter + "/Resources << /Font << /T3 " + std::to_string(font) + " 0 R >> >>", "BT /T3 50 Tf 100 700 Td (A) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    // At 50 points, 100 units are 5 points wide, 500 units reach 25 up and 50 units reach 2.5
    // down.
    EXPECT_NEAR(glyphs[0].rect.min_x, 100, 1e-4);
    EXPECT_NEAR(glyphs[0].rect.max_x, 105, 1e-4);
    EXPECT_NEAR(glyphs[0].rect.min_y, 92 - 25, 1e-4);
    EXPECT_NEAR(glyphs[0].rect.max_y, 92 + 2.5, 1e-4);
}

TEST(CollectingDevice, FormXObjectsApplyTheirMatrix)
{
    MiniPdf pdf;
    int form = pdf.add_stream(std::string("/Type /XObject /Subtype /Form /BBox [0 0 600 800] /Matrix [1 0 0 1 100 0] ") + helvetica,
        "BT /F1 20 Tf 50 700 Td (W) Tj ET");
    pdf.add_page(letter + "/Resources << /XObject << /X1 " + std::to_string(form) + " 0 R >> >>", "/X1 Do");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    // The text starts at 50 inside the form, and the form's matrix moves it 100 to the right.
    // Without the matrix the box would be near 50.
    EXPECT_NEAR(glyphs[0].rect.min_x, 150, 1);
}

TEST(CollectingDevice, AnnotationAppearancesFollowThePageAndHiddenOnesAreSkipped)
{
    MiniPdf pdf;
    // Adds an appearance stream and the annotation that uses it, and returns the annotation's
    // object number for the page's list. In the flags, 2 is the hidden bit and 4 the print bit.
    auto annotation = [&](std::string const& text, int flags) {
        int appearance = pdf.add_stream(std::string("/Type /XObject /Subtype /Form /BBox [0 0 200 50] ") + helvetica,
            "BT /F1 12 Tf 5 20 Td (" + text + ") Tj ET");
        return pdf.add("<< /Type /Annot /Subtype /Stamp /Rect [100 100 300 150] /F " + std::to_string(flags) + " /AP << /N " + std::to_string(appearance) + " 0 R >> >>");
    };
    int visible = annotation("Seen", 4);
    int hidden = annotation("Hidden", 2);
    // The hidden annotation is listed first, so skipping it must not end the walk over the others.
    pdf.add_page(letter + helvetica + " /Annots [" + std::to_string(hidden) + " 0 R " + std::to_string(visible) + " 0 R]", "BT /F1 12 Tf 72 700 Td (Page) Tj ET");
    auto glyphs = page_glyphs(pdf);
    EXPECT_EQ(characters(glyphs), "PageSeen");
    // Four letters of the page and four of the annotation; index 4 is the S of "Seen".
    ASSERT_EQ(glyphs.size(), 8u);
    // The appearance's box is mapped onto the annotation's rectangle.
    EXPECT_NEAR(glyphs[4].rect.min_x, 105, 1.5);
    // The appearance's box and the rectangle are both 200 by 50, so the text is moved without
    // being scaled: its baseline is at 100 + 20 = 120 from the bottom, and the curve of the S dips
    // slightly below it.
    EXPECT_NEAR(glyphs[4].rect.max_y, 792 - 120 + 0.3, 0.5);
}

TEST(CollectingDevice, CropBoxCornerDoesNotShiftPositions)
{
    MiniPdf pdf;
    pdf.add_page(letter + "/CropBox [36 36 576 756] " + helvetica, "BT /F1 20 Tf 36 700 Td (l) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    // The text is at 36 in PDF units and stays there; taking off the crop box's left edge would
    // put it near 0.
    EXPECT_GE(glyphs[0].rect.min_x, 36);
    EXPECT_LT(glyphs[0].rect.min_x, 40);
    // Mirrored about the displayed height, 720.
    EXPECT_NEAR(glyphs[0].rect.max_y, 20, 0.01);
}

TEST(CollectingDevice, RotatedPagesMirrorAboutTheUnrotatedWidth)
{
    MiniPdf pdf;
    pdf.add_page(letter + "/Rotate 90 " + helvetica, "BT /F1 20 Tf 100 500 Td (l) Tj ET");
    auto glyphs = page_glyphs(pdf);
    ASSERT_EQ(glyphs.size(), 1u);
    // The page is shown 792 wide and 612 high, but the glyph is not turned with it: x stays at 100
    // and only y is mirrored, 612 - 500 = 112.
    EXPECT_NEAR(glyphs[0].rect.max_y, 612 - 500, 0.01);
    EXPECT_GE(glyphs[0].rect.min_x, 100);
    EXPECT_LT(glyphs[0].rect.min_x, 104);
}

TEST(CollectingDevice, LineFeedsAreNotRecorded)
{
    MiniPdf pdf;
    // The letter a becomes a line feed and b a carriage return, so of the three glyphs only c is
    // left.
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def "
                       "1 begincodespacerange <00> <FF> endcodespacerange "
                       "2 beginbfchar <61> <000A> <62> <000D> endbfchar endcmap "
                       "CMapName currentdict /CMap defineresource pop end end";
    int to_unicode = pdf.add_stream("", cmap);
    int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
    pdf.add_page(letter + "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>", "BT /F1 20 Tf 100 700 Td (abc) Tj ET");
    EXPECT_EQ(characters(page_glyphs(pdf)), "c");
}

TEST(CollectingDevice, GlyphLimitKeepsTheFirstGlyphsOfThePage)
{
    MiniPdf pdf;
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td (abcdefghij) Tj ET");
    // The limits outlive this test unless they are put back, so the old ones are saved first and
    // restored before the checks.
    PdfLimits saved = thread_limits();
    // Only the second value changes, the number of glyphs, here 5 for a page of 10.
    set_thread_limits({ saved.memory_bytes, 5, saved.pages });
    ParsedPdf document = parse(pdf.bytes());
    PageText text = document.collect_text(0);
    set_thread_limits(saved);
    EXPECT_TRUE(text.capped);
    EXPECT_EQ(characters(text.glyphs), "abcde");
    // The same document now gives all ten glyphs, so the limit applies at collecting and is not
    // fixed when the document is parsed.
    PageText whole = document.collect_text(0);
    EXPECT_FALSE(whole.capped);
    EXPECT_EQ(characters(whole.glyphs), "abcdefghij");
}

TEST(CollectingDevice, ThePenFollowsTheGlyphsOriginsAndAdvances)
{
    MiniPdf pdf;
    // Helvetica at 20 points: A is 667 units wide, V 667; 2 points of character spacing and a
    // kern of -100 units (2 points) between them in the second show. Then a line turned a
    // quarter clockwise, reading downwards.
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td 2 Tc (AV) Tj 0 Tc [(A) 100 (V)] TJ ET "
                                     "BT /F1 10 Tf 0 -1 1 0 300 500 Tm (T) Tj ET");
    auto glyphs = page_glyphs(pdf);
    // In order these are A and V with spacing, A and V with the kern, and the turned T, so 2 and 3
    // are the kerned pair and 4 is the T.
    ASSERT_EQ(glyphs.size(), 5u);
    for (auto const& glyph : glyphs)
        EXPECT_TRUE(glyph.has_pen);
    EXPECT_NEAR(glyphs[0].origin.x, 100, 1e-3);
    EXPECT_NEAR(glyphs[0].origin.y, 92, 1e-3);
    // The advance is the font's, without the spacing; the next origin has it.
    EXPECT_NEAR(glyphs[0].advance.x, 13.34, 1e-3);
    // The next origin is the first origin plus the advance, 667 units at 20 points or 13.34, plus
    // the 2 points of spacing.
    EXPECT_NEAR(glyphs[1].origin.x, 100 + 13.34 + 2, 1e-3);
    // The gap between the end of one advance and the next origin is where a kern shows: -2 points
    // here.
    EXPECT_NEAR(glyphs[3].origin.x - (glyphs[2].origin.x + glyphs[2].advance.x), -2, 1e-3);
    EXPECT_FLOAT_EQ(glyphs[0].font_size, 20);
    EXPECT_EQ(glyphs[0].rotation, 0);
    // The same font compares equal whatever the size or direction it is used in.
    EXPECT_EQ(glyphs[0].font, glyphs[4].font);
    EXPECT_GT(glyphs[0].ascent, 0.5f);
    EXPECT_LT(glyphs[0].descent, 0);
    // One quarter turn clockwise. The advance then runs along y: 611 units at 10 points are 6.11
    // downwards.
    EXPECT_EQ(glyphs[4].rotation, 1);
    EXPECT_NEAR(glyphs[4].advance.x, 0, 1e-4);
    EXPECT_NEAR(glyphs[4].advance.y, 6.11, 1e-3);
    EXPECT_FLOAT_EQ(glyphs[4].font_size, 10);
}

TEST(PdfOpen, PagePassOfSmallDocuments)
{
    MiniPdf pdf;
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td (Hello world) Tj ET");
    // A scanned page: an image and no text.
    pdf.add_page(letter, "q 100 0 0 100 50 50 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\xfe\xfe\x01 EI Q");
    // Only whitespace: no block, and not without text.
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td (   ) Tj ET");
    // A zero-width crop box, a half-point box, a rotated page.
    pdf.add_page(letter + "/CropBox [100 0 100 792] " + helvetica, "BT /F1 20 Tf 100 700 Td (x) Tj ET");
    pdf.add_page("/MediaBox [0 0 0.5 0.5]", "");
    pdf.add_page(letter + "/Rotate 90", "");
    // Broken content is absorbed.
    pdf.add_page(letter + helvetica, "BT /F1 20 Tf 100 700 Td (ok) Tj ET q 1 0 0 ) ] >> garbage 12 Tz /Nope Do (x) Tj");

    Ocr ocr = Ocr::create();
    auto document = pdf_open(ocr, "/docs/small.pdf", pdf.bytes());
    ASSERT_FALSE(document.is_error());
    ASSERT_TRUE(document->pdf_data.has_value());
    PdfData const& data = *document->pdf_data;
    ASSERT_EQ(data.textured_pages.size(), 7u);
    // Indexes from 0: the scanned page, the tiny page and the rotated empty one. The page of
    // spaces at index 2 is not in the list although it gets no block.
    EXPECT_EQ(data.pages_without_text, (std::vector<uint64_t> { 1, 4, 5 }));
    EXPECT_TRUE(data.visible_pages.empty());
    // Nothing is visible yet, but room for at least ten pages is already reserved.
    EXPECT_GE(data.visible_pages.capacity(), 10u);
    struct Size {
        float width, height;
    };
    // The crop box without width falls back to A4, the half-point page is raised to 1 by 1, and
    // the rotated page has its width and height exchanged.
    Size const sizes[] = { { 612, 792 }, { 612, 792 }, { 612, 792 }, { a4_width, a4_height }, { 1, 1 }, { 792, 612 }, { 612, 792 } };
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(data.textured_pages[i].rect, (rendering::Rect { 0, 0, sizes[i].width, sizes[i].height })) << i;
        EXPECT_EQ(data.textured_pages[i].state, TexturedPageState::Pending);
        EXPECT_FALSE(data.textured_pages[i].image.has_value());
    }
    ASSERT_TRUE(document->canvas.has_value());
    auto pages = document->canvas->pages();
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(cursor::lines_text(pages[0]->layout()->body[0].children), "Hello world\n");
    // The scanned page keeps one empty element block; the whitespace page has none.
    ASSERT_EQ(pages[1]->layout()->body.size(), 1u);
    EXPECT_TRUE(pages[1]->layout()->body[0].children.empty());
    EXPECT_EQ(pages[1]->layout()->body[0].rect, rendering::Rect::empty());
    EXPECT_TRUE(pages[2]->layout()->body.empty());
    EXPECT_EQ(pages[0]->page_rect, rendering::Rect::empty());
    // Only the beginning is compared, since the broken content after it holds another piece of
    // text that may or may not be read.
    EXPECT_EQ(cursor::block_text(pages[6]->layout()->body[0]).substr(0, 2), "ok");
    EXPECT_FALSE(document->canvas->items().empty());
    // After opening, the document can be found under the path it was opened with.
    EXPECT_TRUE(ocr.find("/docs/small.pdf"));
}

// A PDF with no pages opens without an error and gives empty lists, not missing data: pdf_data and
// canvas are read here as present.
TEST(PdfOpen, DocumentWithoutPages)
{
    MiniPdf pdf;
    Ocr ocr = Ocr::create();
    auto document = pdf_open(ocr, "empty.pdf", pdf.bytes());
    ASSERT_FALSE(document.is_error());
    EXPECT_TRUE(document->pdf_data->textured_pages.empty());
    EXPECT_TRUE(document->pdf_data->pages_without_text.empty());
    EXPECT_TRUE(document->canvas->pages().empty());
    EXPECT_TRUE(document->canvas->items().empty());
}

}
}
