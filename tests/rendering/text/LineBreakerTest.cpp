/*
 * Checks where a paragraph's glyphs are split into rows at a given wrap width, and which rectangle
 * each row gets. The glyphs built here are one unit wide, so from x 0 a glyph's index is also its
 * position, and a width of 4.5 means that four visible glyphs fit. Some tests reduce the rows to
 * UTF-8 strings and compare just the break positions; the others call the breaker directly and
 * inspect glyph positions and rectangles. A rows vector is cleared before it takes another
 * paragraph, so its counts and indices start afresh.
 */
#include "rendering/text/LineBreaker.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quarvel::rendering;

namespace {

// A paragraph of one-unit glyphs from `x`; characters after a '|' are paragraph marks (kind 3).
TextParagraph paragraph(std::u32string const& text, float x = 0)
{
    TextParagraph result;
    // Nothing resets this after a bar, so the rest of the text gets kind 3. The bar itself yields
    // no glyph and takes no width.
    uint8_t kind = 0;
    for (char32_t c : text) {
        if (c == U'|') {
            kind = 3;
            continue;
        }
        TextGlyph glyph;
        glyph.chr = c;
        glyph.x = x;
        glyph.advance = 1;
        glyph.kind = kind;
        result.glyphs.push_back(glyph);
        x += 1;
    }
    // The cursor ends just past the last glyph: "abcdef" from x 3 puts glyphs at 3 to 8 and the
    // cursor at 9.
    result.cursor_x = x;
    return result;
}

// Flattens each row to its characters, including spaces that hang past the edge, so a trailing
// space in an expected string shows which row keeps it.
std::vector<std::string> rows_of(std::u32string const& text, float wrap_width, float x = 0)
{
    std::vector<TextRow> rows;
    LineBreaker::append_rows(paragraph(text, x), wrap_width, rows);
    std::vector<std::string> texts;
    for (auto const& row : rows) {
        std::string row_text;
        for (auto const& glyph : row.glyphs)
            quarvel::stdx::append_utf8(row_text, glyph.chr);
        texts.push_back(row_text);
    }
    return texts;
}

using Rows = std::vector<std::string>;

}

TEST(LineBreaker, BreaksAtTheLastOpportunityBeforeTheOverflow)
{
    struct Case {
        char const* what;
        std::u32string text;
        float wrap_width;
        Rows rows;
    };
    // The latest allowed break before the overflow wins. In "well-known words" at 14.5 the "d"
    // ends at 15; the space at index 10 comes after the hyphen at index 4, so the row ends with
    // the space. With no allowed break, the row is cut right before the glyph that overflows.
    Case const cases[] = {
        { "fits", U"abcd", 4, { "abcd" } },
        { "never wraps", U"abcdefghijklmnop", std::numeric_limits<float>::infinity(), { "abcdefghijklmnop" } },
        { "space before hyphen", U"well-known words", 14.5f, { "well-known ", "words" } },
        { "hyphen without space", U"well-knownwords", 14.5f, { "well-", "knownwords" } },
        { "no break inside an abbreviation", U"a.bcdef", 4.5f, { "a.bc", "def" } },
        { "after a hyphen between words", U"advance-notice", 9.5f, { "advance-", "notice" } },
        { "no-break hyphen", U"advance\u2011notice", 9.5f, { "advance\u2011n", "otice" } },
        { "after a dash", U"ab\u2014cdef", 4.5f, { "ab\u2014", "cdef" } },
        { "not before closing punctuation", U"ab cd)", 5.5f, { "ab ", "cd)" } },
        { "not after a closing brace before a letter", U"a}bcdef gh", 4.5f, { "a}bc", "def ", "gh" } },
        { "after a closing brace before an opening one", U"ab}{cd", 4.5f, { "ab}", "{cd" } },
        { "hyphen before punctuation", U"a.b-cdef", 5.5f, { "a.b-", "cdef" } },
        { "after a hyphen between numbers", U"60-3320(4)", 8.5f, { "60-", "3320(4)" } },
        { "after a hyphen between a letter and a number", U"ab-1234", 4.5f, { "ab-", "1234" } },
        { "not inside a number after a minus sign", U"a -500", 4.5f, { "a ", "-500" } },
        { "anywhere", U"abcdefghij", 4.5f, { "abcd", "efgh", "ij" } },
        { "no-break space", U"ab\u00A0cd", 4.5f, { "ab\u00A0c", "d" } },
        { "ordinary space", U"ab cd", 4.5f, { "ab ", "cd" } },
        { "ideographic space", U"ab\u3000cd", 4.5f, { "ab\u3000", "cd" } },
        { "after CJK", U"x一yxx", 3.5f, { "x一", "yxx" } },
        { "not before a closing mark", U"x一。xx", 3.5f, { "x一。", "xx" } },
        { "before CJK", U"xx一", 2.5f, { "xx", "一" } },
        { "not before a small kana", U"x一っxx", 2.5f, { "x", "一っ", "xx" } },
        { "later rows", U"aa bb cc dd", 5.5f, { "aa bb ", "cc dd" } },
        { "spaces hang past the edge", U"ab  cd", 2.5f, { "ab  ", "cd" } },
        { "a double space after a full stop", U"Ends.  Next", 5.5f, { "Ends.  ", "Next" } },
        { "candidates before a row are forgotten", U"a bcdefgh", 3.5f, { "a ", "bcd", "efg", "h" } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(rows_of(c.text, c.wrap_width), c.rows) << c.what;
}

TEST(LineBreaker, RowsStartAtZeroAndEndAtTheirLastVisibleGlyph)
{
    std::vector<TextRow> rows;
    // The "c" would end at 4, past 3.5, so the rows are "ab " and "cd¶".
    LineBreaker::append_rows(paragraph(U"ab cd|¶"), 3.5f, rows);
    ASSERT_EQ(rows.size(), 2u);
    // The trailing space ends at 3, still inside the edge, so it counts towards the width.
    EXPECT_EQ(rows[0].rect, (Rect { 0, 0, 3, 0 }));
    // Positions are shifted to the new row's start: "c" moves from 3 to 0 and the mark from 5 to
    // 2.
    EXPECT_EQ(rows[1].glyphs.front().x, 0.0f);
    EXPECT_EQ(rows[1].glyphs.back().chr, U'¶');
    EXPECT_EQ(rows[1].glyphs.back().x, 2.0f);
    // The paragraph mark neither breaks nor widens the row.
    EXPECT_EQ(rows[1].rect, (Rect { 0, 0, 2, 0 }));
}

TEST(LineBreaker, SpacesHangingPastTheEdgeWidenTheRowToTheEdgeOnly)
{
    // A table cell sizes its row from its lines: the spaces after "ab" must not make the row
    // wider than the cell.
    std::vector<TextRow> rows;
    // The three spaces reach x 5, but the row's rectangle stops at 3.5. The "c" after them is what
    // starts the second row.
    LineBreaker::append_rows(paragraph(U"ab   cd"), 3.5f, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].glyphs.size(), 5u);
    EXPECT_EQ(rows[0].rect, (Rect { 0, 0, 3.5f, 0 }));
    rows.clear();
    // Here nothing visible follows the hanging spaces, so they must not open a second row.
    LineBreaker::append_rows(paragraph(U"abcd  "), 4, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rect, (Rect { 0, 0, 4, 0 }));
    // Rows of other widths (beside a drawing, then below it): each row's own edge holds it.
    rows.clear();
    TextLayoutJob widths;
    // The second row holds "cde" and three spaces, which end at 6 and so stay below its edge of
    // 6.5. The "f" would end at 7 and moves on to a third row.
    widths.row_widths = { 3.5f, 6.5f };
    RowFaces faces;
    LineBreaker::append_rows(paragraph(U"ab   cde   fg"), widths, rows, faces);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(faces.size(), rows.size());
    EXPECT_EQ(rows[0].rect, (Rect { 0, 0, 3.5f, 0 }));
    EXPECT_EQ(rows[1].glyphs.size(), 6u);
    EXPECT_EQ(rows[1].rect, (Rect { 0, 0, 6, 0 }));
}

TEST(LineBreaker, ParagraphMarksNeverOverflow)
{
    // The mark would end at 3, past the width of 2, yet it stays in the row and leaves the
    // rectangle at 2.
    EXPECT_EQ(rows_of(U"ab|¶", 2), (Rows { "ab¶" }));
    std::vector<TextRow> rows;
    LineBreaker::append_rows(paragraph(U"ab|¶"), 2, rows);
    EXPECT_EQ(rows[0].rect, (Rect { 0, 0, 2, 0 }));
}

TEST(LineBreaker, IndentedFirstRowMayStayEmpty)
{
    std::vector<TextRow> rows;
    // From x 3 the "b" would already end at 5, past 4.5, and there is no word boundary. Rather
    // than leave "a" alone beside the indent, the breaker keeps the first row empty and splits the
    // whole word over the next rows as four and two glyphs.
    LineBreaker::append_rows(paragraph(U"abcdef", 3), 4.5f, rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].glyphs.empty());
    EXPECT_EQ(rows[0].rect, (Rect { 3, 0, 3, 0 }));
    ASSERT_EQ(rows[1].glyphs.size(), 4u);
    EXPECT_EQ(rows[1].glyphs[0].x, 0.0f);
    EXPECT_EQ(rows[1].glyphs[3].x, 3.0f);
    EXPECT_EQ(rows[2].glyphs.size(), 2u);
    EXPECT_EQ(rows[2].glyphs[0].x, 0.0f);

    // A word boundary lets the indented row keep its words.
    EXPECT_EQ(rows_of(U"ab cdef", 5.5f, 1), (Rows { "ab ", "cdef" }));
}

TEST(LineBreaker, EmptyParagraphIsOneRowOfItsHeight)
{
    TextParagraph empty;
    empty.cursor_x = 7;
    empty.section_index_at_start = 2;
    // With no glyphs to measure, the row takes its height from here and both horizontal edges from
    // the cursor.
    empty.empty_paragraph_height = 11;
    std::vector<TextRow> rows;
    LineBreaker::append_rows(empty, 100, rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rect, (Rect { 7, 0, 7, 11 }));
    EXPECT_EQ(rows[0].section_index_at_start, 2u);
}

// The empty marker an anchored drawing or a comment reference leaves in the line (a space of no
// width) is no place to break: the word it stands in stays whole, and the row breaks at the
// space before it.
TEST(LineBreaker, AnEmptyMarkerInsideAWordIsNoBreak)
{
    TextParagraph text = paragraph(U"xy abcd");
    TextGlyph marker;
    marker.chr = U' ';
    marker.kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
    marker.x = 5;
    text.glyphs.insert(text.glyphs.begin() + 5, marker);
    // The marker has no width, so from here on a glyph's index is one ahead of its x: "c" has
    // index 6 and x 5.
    for (size_t g = 6; g < text.glyphs.size(); ++g)
        text.glyphs[g].x = float(g - 1);
    std::vector<TextRow> rows;
    LineBreaker::append_rows(std::move(text), 5.5f, rows);
    ASSERT_EQ(rows.size(), 2u);
    // The "c" ends at 6, past 5.5. A break at the marker would leave six glyphs in this row
    // instead of the three of "xy ".
    EXPECT_EQ(rows[0].glyphs.size(), 3u) << "the row breaks at the marker inside \"abcd\"";
    EXPECT_EQ(rows[1].glyphs.size(), 5u);
}
