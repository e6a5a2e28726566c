// A PDF page's text as copy and search read it, from small PDFs that draw it the ways real
// files do: right-to-left runs, text drawn twice for bold, ligatures, tabs, kerning, letter
// spacing, cells beside each other, and marked content that spells out what a glyph shows.
#include "MiniPdf.h"

#include "cursor/PageQueries.h"
#include "pdf/PdfOpen.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <map>

namespace quarvel::pdf {
namespace {

using quarvel::test::MiniPdf;

using quarvel::test::helvetica;
using quarvel::test::letter;

// The text of each page, as the canvas holds it.
std::vector<std::string> page_texts(MiniPdf const& pdf)
{
    Ocr ocr = Ocr::create();
    auto document = pdf_open(ocr, "/docs/page-text.pdf", pdf.bytes());
    EXPECT_FALSE(document.is_error());
    std::vector<std::string> texts;
    if (document.is_error() || !document->canvas)
        return texts;
    for (auto const& page : document->canvas->pages()) {
        std::string text;
        for (auto const& block : page->layout()->body)
            text += cursor::lines_text(block.children);
        texts.push_back(std::move(text));
    }
    return texts;
}

// Helvetica as /F1 whose codes 0x80 up read as the texts given (a ToUnicode map), the other
// codes as the standard encoding names them.
std::string font_with_texts(MiniPdf& pdf, std::vector<std::u32string> const& texts)
{
    std::string entries;
    char hex[16];
    for (size_t i = 0; i < texts.size(); ++i) {
        std::snprintf(hex, sizeof hex, "<%02X> <", unsigned(0x80 + i));
        entries += hex;
        for (char32_t character : texts[i]) {
            std::snprintf(hex, sizeof hex, "%04X", unsigned(character));
            entries += hex;
        }
        entries += "> ";
    }
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def "
                       "1 begincodespacerange <00> <FF> endcodespacerange "
        + std::to_string(texts.size()) + " beginbfchar " + entries + "endbfchar endcmap "
                                         "CMapName currentdict /CMap defineresource pop end end";
    int to_unicode = pdf.add_stream("", cmap);
    int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
    return "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>";
}

// Helvetica's widths of the letters used below, in thousandths of the size.
int helvetica_width(char c)
{
    static std::map<char, int> const widths { { 'T', 611 }, { 'a', 556 }, { 'b', 556 }, { 'l', 222 }, { 'e', 556 }, { 's', 500 }, { 'o', 556 }, { 'f', 278 } };
    return widths.at(c);
}

// A TJ array that draws each letter twice, the second time `offset` thousandths of the size
// to the right, and goes on from where the letter drawn once would end.
std::string drawn_twice(std::string_view text, int offset)
{
    std::string out = "[";
    for (char c : text)
        out += "(" + std::string(1, c) + ") " + std::to_string(helvetica_width(c) - offset) + " (" + std::string(1, c) + ") " + std::to_string(offset) + " ";
    return out + "] TJ";
}

TEST(PdfPageText, ReadsAsThePageShowsIt)
{
    struct Case {
        char const* name;
        std::string content;
        std::string text;
    };
    std::vector<Case> const cases = {
        // A list number and a tab to the clause: the gap is a word break though no space is
        // drawn; a kern between words is one too, a kern inside a word is not.
        { "a tab after a list number", "BT /F1 12 Tf 72 700 Td (1.) Tj 18 0 Td (This) Tj ET", "1. This\n" },
        { "a kern between words", "BT /F1 12 Tf 72 700 Td [(Employer) -400 ([Full) ( name])] TJ ET", "Employer [Full name]\n" },
        { "a kern inside a word", "BT /F1 12 Tf 72 700 Td [(Sup) 30 (port) -20 (.)] TJ ET", "Support.\n" },
        // Letters spaced out a sixth of the size apart stay one word.
        { "letter spacing", "BT /F1 12 Tf 2 Tc 72 700 Td (spaced) Tj ET", "spaced\n" },
        // Fake bold: the whole line drawn again a little to the right, or each letter twice.
        { "a line drawn twice", "BT /F1 12 Tf 72 700 Td (Tables) Tj ET BT /F1 12 Tf 72.4 700 Td (Tables) Tj ET", "Tables\n" },
        { "each letter drawn twice", "BT /F1 12 Tf 72 700 Td " + drawn_twice("Tables", 30) + " ET", "Tables\n" },
        // A label centred on the two lines of the cell beside it joins neither line.
        { "a cell beside two lines",
            "BT /F1 10 Tf 200 700 Td (The effective date of) Tj ET BT /F1 10 Tf 60 694 Td (Framework Terms) Tj ET "
            "BT /F1 10 Tf 200 688 Td (this Order Form) Tj ET",
            "Framework Terms\nThe effective date of \nthis Order Form\n" },
    };
    for (auto const& c : cases) {
        MiniPdf pdf;
        pdf.add_page(letter + helvetica, c.content);
        auto texts = page_texts(pdf);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_EQ(texts[0], c.text) << c.name;
    }
}

TEST(PdfPageText, RightToLeftTextReadsInItsOrder)
{
    // Pages draw Hebrew left to right, its last letter first: shin lamed vav final-mem reads
    // from the right.
    std::u32string const hebrew = U"\u05E9\u05DC\u05D5\u05DD\u05E2\u05DE";
    auto code = [](int index) { return "\\" + std::to_string(200 + index / 8 * 10 + index % 8); };
    std::string const shalom = code(3) + code(2) + code(1) + code(0);
    std::string const am = code(5) + code(4);
    struct Case {
        char const* name;
        std::string content;
        std::u32string text;
    };
    std::vector<Case> const cases = {
        { "a right-to-left line", "BT /F1 12 Tf 300 700 Td (" + am + " " + shalom + ") Tj ET", U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05DE\n" },
        { "a right-to-left word in a left-to-right line", "BT /F1 12 Tf 72 700 Td (we say " + shalom + " to you) Tj ET", U"we say \u05E9\u05DC\u05D5\u05DD to you\n" },
    };
    for (auto const& c : cases) {
        MiniPdf pdf;
        std::vector<std::u32string> letters;
        for (char32_t character : hebrew)
            letters.emplace_back(1, character);
        pdf.add_page(letter + font_with_texts(pdf, letters), c.content);
        auto texts = page_texts(pdf);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        std::string expected;
        for (char32_t character : c.text)
            stdx::append_utf8(expected, character);
        EXPECT_EQ(texts[0], expected) << c.name;
    }
}

TEST(PdfPageText, LigaturesAndSpelledOutGlyphsKeepEveryLetter)
{
    struct Case {
        char const* name;
        std::string content;
        std::string text;
    };
    // Code 0x80 is a ligature glyph that the file's map reads as its letters "ffi", code 0x82
    // one it reads as the presentation form of "fi"; code 0x81 a glyph with no text of its own.
    std::vector<Case> const cases = {
        { "a ligature mapped to its letters", "BT /F1 12 Tf 72 700 Td (o\\200ce) Tj ET", "office\n" },
        { "a ligature's presentation form", "BT /F1 12 Tf 72 700 Td (\\202nd) Tj ET", "find\n" },
        // Marked content that spells out what its glyphs show (LibreOffice's way with a glyph
        // the font lacks), in place of them; an empty spelling hides them; a spelling that draws
        // nothing reads as nothing.
        { "a glyph spelled out", "BT /F1 12 Tf 72 700 Td (of) Tj /Span << /ActualText <FEFF00660069> >> BDC (\\201) Tj EMC (ce) Tj ET", "office\n" },
        { "two glyphs spelled out as one", "BT /F1 12 Tf 72 700 Td /Span << /ActualText (T) >> BDC (\\201\\201) Tj EMC (able) Tj ET", "Table\n" },
        // However narrow the glyph, its letters are not taken for text drawn twice.
        { "a word spelled out over a narrow glyph", "BT /F1 12 Tf 72 700 Td /Span << /ActualText (Committee) >> BDC (.) Tj EMC ET", "Committee\n" },
        { "an empty spelling", "BT /F1 12 Tf 72 700 Td (co-) Tj /Span << /ActualText () >> BDC (-) Tj EMC ET", "co-\n" },
        { "a spelling that draws nothing", "BT /F1 12 Tf 72 700 Td /Span << /ActualText (ghost) >> BDC EMC (real) Tj ET", "real\n" },
        // Marked content nested within the spelled-out span is part of it; a span left open
        // ends with the page.
        { "nested marked content", "BT /F1 12 Tf 72 700 Td /Span << /ActualText (fi) >> BDC /Artifact BMC (\\201) Tj EMC (\\201) Tj EMC (nd) Tj ET", "find\n" },
        { "a span left open", "BT /F1 12 Tf 72 700 Td (pro) Tj /Span << /ActualText (of) >> BDC (\\201) Tj ET", "proof\n" },
        { "more ends than beginnings", "EMC EMC BT /F1 12 Tf 72 700 Td (fine) Tj ET EMC", "fine\n" },
    };
    for (auto const& c : cases) {
        MiniPdf pdf;
        pdf.add_page(letter + font_with_texts(pdf, { U"ffi", U"\u00A0", U"\uFB01" }), c.content);
        auto texts = page_texts(pdf);
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_EQ(texts[0], c.text) << c.name;
    }
}

TEST(PdfPageText, SpelledOutTextWithinAFormAndOnLaterPages)
{
    // A form drawn on two pages spells out its glyph on each.
    MiniPdf pdf;
    std::string const resources = font_with_texts(pdf, { U"\u00A0" });
    int form = pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + resources,
        "BT /F1 12 Tf 72 700 Td /Span << /ActualText <FEFF6771> >> BDC (\\200) Tj EMC ET");
    std::string const page = letter + "/Resources << /XObject << /X " + std::to_string(form) + " 0 R >> >>";
    pdf.add_page(page, "/X Do");
    pdf.add_page(page, "/X Do");
    EXPECT_EQ(page_texts(pdf), (std::vector<std::string> { "\u6771\n", "\u6771\n" }));
}

}
}
