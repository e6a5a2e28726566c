#include "cursor/PageQueries.h"
#include "pdf/PageGeometry.h"
#include "pdf/PageTextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace quarvel::pdf {
namespace {

using rendering::LayoutBlock;
using rendering::LayoutGlyph;

PageBoxes const a4_page { { 0, 0, 595.2756, 841.8898 }, { 0, 0, 595.2756, 841.8898 }, 0 };

PageGlyph glyph(uint32_t character, float x0, float y0, float x1, float y1)
{
    PageGlyph out;
    out.character = character;
    out.rect = { x0, y0, x1, y1 };
    return out;
}

// One glyph per character of `text`, 10 points wide each from `x`, spanning `top` to `bottom`.
void add_word(std::vector<PageGlyph>& glyphs, std::string_view text, float x, float top, float bottom, float width = 10)
{
    for (char c : text) {
        glyphs.push_back(glyph(static_cast<unsigned char>(c), x, top, x + width, bottom));
        x += width;
    }
}

std::vector<std::string> block_texts(std::vector<LayoutBlock> const& blocks)
{
    std::vector<std::string> texts;
    for (auto const& block : blocks)
        texts.push_back(cursor::lines_text(block.children));
    return texts;
}

using Texts = std::vector<std::string>;

// A glyph drawn with a pen at `x` on the baseline, `advance` wide, in a font of `size` points
// whose ink reaches 0.7 of it above the baseline.
PageGlyph pen_glyph(char32_t character, float x, float baseline, float advance, float size = 10)
{
    PageGlyph out;
    out.character = character;
    out.rect = { x, baseline - 0.7f * size, x + advance, baseline };
    out.origin = { x, baseline };
    out.advance = { advance, 0 };
    out.font_size = size;
    out.ascent = 0.8f;
    out.descent = -0.2f;
    out.has_pen = true;
    return out;
}

// Text drawn with the pen from `x`: each character half the size wide, a space a quarter; gives
// where the pen stands after it.
float draw(std::vector<PageGlyph>& glyphs, std::u32string_view text, float x, float baseline, float size = 10, float spacing = 0)
{
    for (char32_t c : text) {
        float const advance = (c == U' ' ? 0.25f : 0.5f) * size;
        glyphs.push_back(pen_glyph(c, x, baseline, advance, size));
        x += advance + spacing;
    }
    return x;
}

std::string all_text(std::vector<LayoutBlock> const& blocks)
{
    std::string text;
    for (auto const& block : blocks)
        text += cursor::lines_text(block.children);
    return text;
}

TEST(PageGeometry, DisplaySizeTable)
{
    struct Case {
        PageBoxes boxes;
        float width;
        float height;
    };
    Case const cases[] = {
        { { { 0, 0, 612, 792 }, { 0, 0, 612, 792 }, 0 }, 612, 792 },
        { { { 0, 0, 612, 792 }, { 0, 0, 612, 792 }, 90 }, 792, 612 },
        { { { 0, 0, 612, 792 }, { 0, 0, 612, 792 }, 270 }, 792, 612 },
        { { { 0, 0, 612, 792 }, { 0, 0, 612, 792 }, 180 }, 612, 792 },
        // A crop box of zero width, and boxes that do not overlap.
        { { { 0, 0, 612, 792 }, { 100, 0, 100, 792 }, 0 }, a4_width, a4_height },
        { { { 0, 0, 100, 100 }, { 200, 200, 300, 300 }, 0 }, a4_width, a4_height },
        { { { 0, 0, 612, 792 }, { 0, 0, 0.0001, 792 }, 0 }, a4_width, a4_height },
        { { { 0, 0, 0.5, 0.5 }, { 0, 0, 0.5, 0.5 }, 0 }, 1, 1 },
        { { { 0, 0, 612, 792 }, { 36, 36, 576, 756 }, 0 }, 540, 720 },
        // Rotated with a zero-width box: A4 swapped.
        { { { 0, 0, 612, 792 }, { 0, 0, 0, 792 }, 90 }, a4_height, a4_width },
    };
    for (auto const& c : cases) {
        auto size = display_size(c.boxes);
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
    }
    EXPECT_EQ(a4_width, 595.27557f);
    EXPECT_EQ(a4_height, 841.88977f);
}

TEST(PageGeometry, RotationSnapsToQuarterTurns)
{
    std::pair<int64_t, int> const cases[] = { { 0, 0 }, { 90, 90 }, { -90, 270 }, { 450, 90 }, { 100, 90 }, { 359, 0 }, { 180, 180 }, { -720, 0 } };
    for (auto [raw, snapped] : cases)
        EXPECT_EQ(normalised_rotation(raw), snapped) << raw;
}

TEST(PageTextLayout, EmptyAndWhitespacePagesGiveNoBlock)
{
    EXPECT_TRUE(pdf_page_text_layout({}, a4_page).empty());
    std::vector<PageGlyph> spaces;
    add_word(spaces, "   ", 100, 100, 110);
    spaces.push_back(glyph(0xA0, 130, 100, 140, 110));
    EXPECT_TRUE(pdf_page_text_layout(spaces, a4_page).empty());
}

TEST(PageTextLayout, GlyphsOfALineFollowTheirLeftEdges)
{
    std::vector<PageGlyph> glyphs { glyph('b', 320, 100, 330, 110), glyph('a', 310, 101, 320, 109) };
    auto blocks = pdf_page_text_layout(glyphs, a4_page);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(block_texts(blocks), Texts { "ab\n" });
    auto const& line = blocks[0].children[0];
    // Every glyph takes the line's top and bottom.
    for (auto const& g : line.glyphs) {
        EXPECT_EQ(g.rect.min_y, 100);
        EXPECT_EQ(g.rect.max_y, 110);
    }
    EXPECT_EQ(blocks[0].kind, rendering::LayoutBlockKind::Paragraph);
    EXPECT_EQ(line.kind, rendering::LayoutBlockKind::Line);
}

TEST(PageTextLayout, TextDrawnTwiceInPlaceIsReadOnce)
{
    // Fake bold: every word drawn again half a point to the right.
    std::vector<PageGlyph> glyphs;
    draw(glyphs, U"Tables", 100, 100);
    draw(glyphs, U"Tables", 100.5f, 100);
    draw(glyphs, U"Tables", 100, 130);
    EXPECT_EQ(block_texts(pdf_page_text_layout(glyphs, a4_page)), (Texts { "Tables\n", "Tables\n" }));
    // The same record twice in a row (text both filled and stroked) likewise.
    std::vector<PageGlyph> twice { glyph('x', 310, 100, 320, 110), glyph('x', 310, 100, 320, 110) };
    EXPECT_EQ(block_texts(pdf_page_text_layout(twice, a4_page)), Texts { "x\n" });
}

TEST(PageTextLayout, LinesFollowTheirBaselinesNotTheDrawingOrder)
{
    // a and c share a baseline, b lies elsewhere between them in drawing order.
    std::vector<PageGlyph> glyphs;
    draw(glyphs, U"a", 310, 110);
    draw(glyphs, U"b", 310, 310);
    draw(glyphs, U"c", 315, 110);
    EXPECT_EQ(block_texts(pdf_page_text_layout(glyphs, a4_page)), (Texts { "ac\n", "b\n" }));
    // Glyphs that step down a little each, touching the one before, are lines of their own.
    std::vector<PageGlyph> steps { glyph('A', 0, 0, 10, 10), glyph('B', 10, 8, 20, 18), glyph('C', 20, 16, 30, 26) };
    std::vector<size_t> blocks;
    EXPECT_EQ(read_text_lines(steps, a4_page, blocks).size(), 3u);
    // Within a block, lines read top to bottom whatever order they were drawn in.
    std::vector<PageGlyph> shuffled;
    for (int line : { 2, 0, 3, 1 })
        draw(shuffled, std::u32string(U"line ") + char32_t(U'0' + line), 100, 100 + 12.0f * float(line));
    EXPECT_EQ(all_text(pdf_page_text_layout(shuffled, a4_page)), "line 0 \nline 1 \nline 2 \nline 3\n");
}

TEST(PageTextLayout, ColumnsDrawnLineByLineAreReadOneAfterTheOther)
{
    std::vector<PageGlyph> glyphs;
    for (int line = 0; line < 3; ++line) {
        float const baseline = 110 + 12.0f * float(line);
        draw(glyphs, U"left column text " + std::u32string(1, char32_t(U'1' + line)), 50, baseline);
        draw(glyphs, U"right column text " + std::u32string(1, char32_t(U'1' + line)), 350, baseline);
    }
    EXPECT_EQ(block_texts(pdf_page_text_layout(glyphs, a4_page)),
        (Texts { "left column text 1 \nleft column text 2 \nleft column text 3\n", "right column text 1 \nright column text 2 \nright column text 3\n" }));
}

TEST(PageTextLayout, ACellBesideTwoLinesOfItsNeighbourDoesNotInterleave)
{
    // A label centred on the two lines of the cell beside it: its glyphs touch both lines' spans.
    std::vector<PageGlyph> glyphs;
    draw(glyphs, U"The effective date of", 200, 110);
    draw(glyphs, U"Framework Terms", 60, 116);
    draw(glyphs, U"this Order Form", 200, 122);
    auto const texts = block_texts(pdf_page_text_layout(glyphs, a4_page));
    EXPECT_EQ(texts, (Texts { "Framework Terms\n", "The effective date of \nthis Order Form\n" }));
}

TEST(PageTextLayout, WordGapsFollowThePenAndTheFontSize)
{
    struct Case {
        char const* name;
        std::vector<PageGlyph> glyphs;
        std::string text;
    };
    std::vector<Case> cases;
    {
        // A list number, a tab to the text: no space glyph, a gap of the pen.
        std::vector<PageGlyph> glyphs;
        draw(glyphs, U"1.", 72, 100);
        draw(glyphs, U"This", 90, 100);
        cases.push_back({ "tab after a number", glyphs, "1. This\n" });
    }
    {
        // Letters spaced a twentieth of the size apart stay one word; Chinese set solid too.
        std::vector<PageGlyph> glyphs;
        draw(glyphs, U"spaced", 72, 100, 10, 0.5f);
        draw(glyphs, U"\u5E0C\u671B\u6DF1\u5165", 72, 130);
        cases.push_back({ "letter spacing and Chinese", glyphs, "spaced\n\u5E0C\u671B\u6DF1\u5165\n" });
    }
    {
        // Two words set apart by a fifth of the size and no space: two words.
        std::vector<PageGlyph> glyphs;
        float x = draw(glyphs, U"Employer", 72, 100);
        draw(glyphs, U"[Full", x + 2, 100);
        cases.push_back({ "a gap without a space", glyphs, "Employer [Full\n" });
    }
    {
        // A kern that pulls a letter into the one before (overlap less than a fifth) keeps the
        // word; spaces drawn are read as the gaps they leave, once.
        std::vector<PageGlyph> glyphs;
        float x = draw(glyphs, U"AV", 72, 100);
        glyphs[1].origin.x -= 1;
        glyphs[1].rect.min_x -= 1;
        glyphs[1].rect.max_x -= 1;
        x = draw(glyphs, U"   ", x, 100);
        draw(glyphs, U"ok", x, 100);
        cases.push_back({ "kerning and spaces", glyphs, "AV ok\n" });
    }
    for (auto const& c : cases)
        EXPECT_EQ(all_text(pdf_page_text_layout(c.glyphs, a4_page)), c.text) << c.name;
}

TEST(PageTextLayout, NoSpaceInsideAWord)
{
    // The space after the word is drawn with an advance box that starts before the last
    // letter's ink ends: it is no part of the word.
    std::vector<PageGlyph> glyphs;
    float x = draw(glyphs, U"Support.", 72, 100);
    PageGlyph space = pen_glyph(U' ', x, 100, 2.5f);
    space.rect = { x - 3, 92, x + 2.5f, 101 };
    glyphs.push_back(space);
    draw(glyphs, U"Next", x + 2.5f, 100);
    EXPECT_EQ(all_text(pdf_page_text_layout(glyphs, a4_page)), "Support. Next\n");
}

TEST(PageTextLayout, RightToLeftTextReadsInItsOrder)
{
    // Hebrew drawn left to right, as pages are: its first letter stands rightmost.
    std::vector<PageGlyph> hebrew;
    draw(hebrew, U"\u05DD\u05D5\u05DC\u05E9 \u05DD\u05DC\u05D5\u05E2", 300, 100);
    EXPECT_EQ(all_text(pdf_page_text_layout(hebrew, a4_page)), "\u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD\n");
    // A Hebrew word within a left-to-right line reads in its own order there.
    std::vector<PageGlyph> mixed;
    draw(mixed, U"we say \u05DD\u05D5\u05DC\u05E9 to you", 100, 200);
    EXPECT_EQ(all_text(pdf_page_text_layout(mixed, a4_page)), "we say \u05E9\u05DC\u05D5\u05DD to you\n");
}

TEST(PageTextLayout, SuperscriptsJoinTheirLine)
{
    // A superscript a third of the size above the baseline is part of the line; text a whole
    // line above is not.
    std::vector<PageGlyph> glyphs;
    float x = draw(glyphs, U"x", 100, 100);
    x = draw(glyphs, U"2", x, 96, 6);
    draw(glyphs, U" + y", x, 100);
    std::vector<size_t> blocks;
    auto const lines = read_text_lines(glyphs, a4_page, blocks);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(cursor::line_glyphs_text(lines[0].glyphs), "x2 + y");
}

TEST(PageTextLayout, ParagraphsOfABlock)
{
    struct Case {
        char const* name;
        float previous_right;
        float third_gap;
        Texts texts;
    };
    // Lines 10 high: the first ends at 500 (the block's right margin), the second at
    // `previous_right`, the third ("ab c", its first word 12 wide with the space) follows the
    // second `third_gap` below; the first two are 1 apart.
    Case const cases[] = {
        // The mean gap is 2 with a third gap of 3: a threshold of 3, which the gap equals.
        { "gap at the threshold", 495, 3, { "aaaaa \nbbbb \nab c\n" } },
        { "gap past the threshold", 495, 3.5f, { "aaaaa \nbbbb\n", "ab c\n" } },
        // The first word would have fitted at the end of the line before.
        { "first word fits", 488, 3, { "aaaaa \nbbbb\n", "ab c\n" } },
        // The line before ended in the left half of the block (whose middle is 405).
        { "left half", 404, 3, { "aaaaa \nbbbb\n", "ab c\n" } },
    };
    for (auto const& c : cases) {
        std::vector<PageGlyph> glyphs;
        for (int i = 0; i < 5; ++i)
            glyphs.push_back(glyph('a', 310 + 38 * float(i), 100, 310 + 38 * float(i + 1), 110));
        for (int i = 0; i < 4; ++i)
            glyphs.push_back(glyph('b', 310 + (c.previous_right - 310) / 4 * float(i), 111, 310 + (c.previous_right - 310) / 4 * float(i + 1), 121));
        float const top = 121 + c.third_gap;
        add_word(glyphs, "ab", 310, top, top + 10, 5);
        glyphs.push_back(glyph(' ', 320, top, 322, top + 10));
        add_word(glyphs, "c", 322, top, top + 10, 5);
        EXPECT_EQ(block_texts(pdf_page_text_layout(glyphs, a4_page)), c.texts) << c.name;
    }
}

TEST(PageTextLayout, LineEnds)
{
    std::vector<PageGlyph> glyphs;
    add_word(glyphs, "con-", 310, 100, 110);
    add_word(glyphs, "tract  ", 310, 112, 122);
    auto blocks = pdf_page_text_layout(glyphs, a4_page);
    ASSERT_EQ(blocks.size(), 1u);
    // A hyphen gets a space like any other ending; spaces drawn at the end are not read.
    EXPECT_EQ(block_texts(blocks), Texts { "con- \ntract\n" });
    LayoutGlyph const& inserted = blocks[0].children[0].glyphs.back();
    EXPECT_EQ(inserted.kind, 1u);
    EXPECT_EQ(inserted.rect, (rendering::Rect { 350, 100, 360, 110 }));
    EXPECT_EQ(inserted.color, 0xFF000000u);
    // The space does not widen the line.
    EXPECT_EQ(blocks[0].children[0].rect.max_x, 350);
    EXPECT_EQ(blocks[0].children[1].rect.max_x, 360);
}

TEST(PageTextLayout, OneLineIsOneBlock)
{
    std::vector<PageGlyph> glyphs;
    add_word(glyphs, "x", 20, 100, 110);
    EXPECT_EQ(pdf_page_text_layout(glyphs, a4_page).size(), 1u);
}

TEST(PageTextLayout, TextOutsideThePageIsNotRead)
{
    std::vector<PageGlyph> glyphs;
    draw(glyphs, U"shown", 100, 100);
    draw(glyphs, U"left", -200, 200);
    draw(glyphs, U"below", 100, 900);
    EXPECT_EQ(all_text(pdf_page_text_layout(glyphs, a4_page)), "shown\n");
}

TEST(PageTextLayout, NaNAndInfiniteBoxesAreLaidOut)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    std::vector<PageGlyph> glyphs { glyph('a', nan, nan, nan, nan), glyph('b', 300, 100, 310, 110), glyph('c', -inf, 100, inf, 110), glyph('d', nan, 100, 320, nan) };
    auto blocks = pdf_page_text_layout(glyphs, a4_page);
    std::string all;
    for (auto const& text : block_texts(blocks))
        all += text;
    for (char c : std::string("abcd"))
        EXPECT_NE(all.find(c), std::string::npos) << all;
}

TEST(PageTextLayout, EveryCharacterIsReadOnce)
{
    // Random glyphs, each a character of its own, anywhere on the page, some without a place:
    // each comes out once, whatever blocks, lines and order they fall into.
    std::mt19937 random(20261217);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 300; ++round) {
        std::vector<PageGlyph> glyphs(random() % 120);
        std::multiset<uint32_t> expected;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            float const size = float(4 + random() % 20);
            float const x = float(random() % 580);
            float const baseline = float(10 + random() % 820);
            glyphs[i] = pen_glyph(0x4E00 + char32_t(i), x, baseline, size * float(random() % 10) / 10, size);
            glyphs[i].rotation = uint8_t(random() % 16 == 0 ? random() % 4 : 0);
            if (random() % 40 == 0)
                glyphs[i].origin.x = nan;
            expected.insert(glyphs[i].character);
        }
        std::multiset<uint32_t> read;
        for (auto const& block : pdf_page_text_layout(glyphs, a4_page)) {
            for (auto const& line : block.children) {
                for (auto const& g : line.glyphs) {
                    if (g.kind == 0)
                        read.insert(g.code_point);
                }
            }
        }
        ASSERT_EQ(read, expected) << "round " << round;
    }
}

TEST(PageTextLayout, HostileGlyphCountsStayFast)
{
    // Glyphs on a staircase, each its own line; then as many piled on one baseline.
    std::vector<PageGlyph> stairs;
    for (int i = 0; i < 100000; ++i)
        stairs.push_back(pen_glyph(U'a', float(i % 500), 10 + float(i) * 0.008f, 1, 1));
    size_t read = 0;
    for (auto const& block : pdf_page_text_layout(stairs, a4_page)) {
        for (auto const& line : block.children)
            read += line.glyphs.size();
    }
    EXPECT_GE(read, 100000u);
    std::vector<PageGlyph> pile;
    for (int i = 0; i < 100000; ++i)
        pile.push_back(pen_glyph(char32_t(0x4E00 + i % 5000), float(i % 577), 400, 3, 6));
    EXPECT_FALSE(pdf_page_text_layout(pile, a4_page).empty());
}

}
}
