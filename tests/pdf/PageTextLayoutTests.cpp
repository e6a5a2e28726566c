#include "cursor/PageQueries.h"
#include "pdf/PageGeometry.h"
#include "pdf/PageTextLayout.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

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

TEST(PageTextLayout, EqualRecordsInARowBothStay)
{
    std::vector<PageGlyph> glyphs { glyph('x', 310, 100, 320, 110), glyph('x', 310, 100, 320, 110) };
    EXPECT_EQ(block_texts(pdf_page_text_layout(glyphs, a4_page)), Texts { "xx\n" });
}

TEST(PageTextLayout, OnlyNeighboursInDrawingOrderJoin)
{
    // a and c share a baseline, b lies elsewhere between them in drawing order.
    std::vector<PageGlyph> glyphs { glyph('a', 310, 100, 320, 110), glyph('b', 310, 300, 320, 310), glyph('c', 320, 100, 330, 110) };
    auto lines = join_glyph_lines(glyphs);
    ASSERT_EQ(lines.size(), 3u);
}

TEST(PageTextLayout, ChainOfOverlapsIsOneLine)
{
    // A overlaps B and B overlaps C, A and C do not touch.
    std::vector<PageGlyph> glyphs { glyph('A', 0, 0, 10, 10), glyph('B', 10, 8, 20, 18), glyph('C', 20, 16, 30, 26) };
    auto lines = join_glyph_lines(glyphs);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rect, (rendering::Rect { 0, 0, 30, 26 }));
}

TEST(PageTextLayout, GrownLineJoinsItsNeighbourLater)
{
    // b joins a (the span grows to 0..20), which then touches c drawn before them.
    std::vector<PageGlyph> glyphs { glyph('c', 0, 19, 10, 30), glyph('a', 10, 0, 20, 10), glyph('b', 20, 5, 30, 20) };
    EXPECT_EQ(join_glyph_lines(glyphs).size(), 1u);
}

TEST(PageTextLayout, AlternatingColumnsJoinAcrossThePage)
{
    std::vector<PageGlyph> glyphs;
    add_word(glyphs, "L1", 50, 100, 110);
    add_word(glyphs, "R1", 350, 100, 110);
    add_word(glyphs, "L2", 50, 112, 122);
    add_word(glyphs, "R2", 350, 112, 122);
    auto blocks = pdf_page_text_layout(glyphs, a4_page);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(block_texts(blocks), Texts { "L1R1 \nL2R2\n" });
}

TEST(PageTextLayout, Superscripts)
{
    // Touching the span of the line before: joined. Wholly above it: a line of its own.
    std::vector<PageGlyph> touching { glyph('x', 300, 100, 310, 110), glyph('2', 310, 95, 315, 100) };
    EXPECT_EQ(join_glyph_lines(touching).size(), 1u);
    std::vector<PageGlyph> above { glyph('x', 300, 100, 310, 110), glyph('2', 310, 94, 315, 99.9f) };
    EXPECT_EQ(join_glyph_lines(above).size(), 2u);
}

TEST(PageTextLayout, HalfWidthOfAnA4Page)
{
    // Half width 297.6378: a previous line ending at 297.6 starts a new block, one at 297.7
    // does not. The next line's first word is too wide to have fitted.
    for (auto [right, blocks] : { std::pair { 297.6f, 2u }, std::pair { 297.7f, 1u } }) {
        std::vector<PageGlyph> glyphs { glyph('a', right - 10, 100, right, 110), glyph('w', 50, 112, 300, 122) };
        EXPECT_EQ(pdf_page_text_layout(glyphs, a4_page).size(), blocks) << right;
    }
    // The half width follows the display width: rotated A4 is 841.8898 wide.
    PageBoxes rotated = a4_page;
    rotated.rotation = 90;
    std::vector<PageGlyph> glyphs { glyph('a', 400, 100, 410, 110), glyph('w', 50, 112, 500, 122) };
    EXPECT_EQ(pdf_page_text_layout(glyphs, rotated).size(), 2u);
    EXPECT_EQ(pdf_page_text_layout(glyphs, a4_page).size(), 1u);
}

TEST(PageTextLayout, GapEqualToTheThresholdKeepsTheBlock)
{
    // Gaps 2 and 6: the threshold is (2 + 6) / 2 * 1.5 = 6, which the second gap equals.
    auto layout = [](float second_gap) {
        std::vector<PageGlyph> glyphs;
        add_word(glyphs, "aaaa", 310, 100, 110, 40);
        add_word(glyphs, "bbbb", 310, 112, 122, 40);
        add_word(glyphs, "cccc", 310, 122 + second_gap, 132 + second_gap, 40);
        return block_texts(pdf_page_text_layout(glyphs, a4_page));
    };
    EXPECT_EQ(layout(6), Texts { "aaaa \nbbbb \ncccc\n" });
    EXPECT_EQ(layout(6.5f), (Texts { "aaaa \nbbbb\n", "cccc\n" }));
}

TEST(PageTextLayout, FirstWordEndingAtTheRightMarginStartsABlock)
{
    // The right margin is 500; the previous line ends at 470 (or 471) and the next one's first
    // word, "ab ", is 30 wide.
    auto layout = [](float previous_right) {
        std::vector<PageGlyph> glyphs;
        glyphs.push_back(glyph('x', 310, 90, 500, 98));
        glyphs.push_back(glyph('p', 310, 100, previous_right, 110));
        add_word(glyphs, "ab c", 310, 112, 122);
        return pdf_page_text_layout(glyphs, a4_page).size();
    };
    EXPECT_EQ(layout(470), 2u);
    EXPECT_EQ(layout(471), 1u);
}

TEST(PageTextLayout, FirstWordWidthOfALineStartingWithASpace)
{
    // The first word is the space alone (27 wide): 470 + 27 fits the margin of 499.
    std::vector<PageGlyph> glyphs;
    glyphs.push_back(glyph('p', 310, 100, 470, 110));
    add_word(glyphs, " abcdef", 310, 112, 122, 27);
    EXPECT_EQ(pdf_page_text_layout(glyphs, a4_page).size(), 2u);
}

TEST(PageTextLayout, LineEnds)
{
    std::vector<PageGlyph> glyphs;
    add_word(glyphs, "con-", 310, 100, 110);
    add_word(glyphs, "tract  ", 310, 112, 122);
    auto blocks = pdf_page_text_layout(glyphs, a4_page);
    ASSERT_EQ(blocks.size(), 1u);
    // A hyphen gets a space like any other ending; the last line loses one of its two spaces.
    EXPECT_EQ(block_texts(blocks), Texts { "con- \ntract \n" });
    LayoutGlyph const& inserted = blocks[0].children[0].glyphs.back();
    EXPECT_EQ(inserted.kind, 1u);
    EXPECT_EQ(inserted.rect, (rendering::Rect { 350, 100, 360, 110 }));
    EXPECT_EQ(inserted.color, 0xFF000000u);
    // Neither change alters the rectangles.
    EXPECT_EQ(blocks[0].children[0].rect.max_x, 350);
    EXPECT_EQ(blocks[0].children[1].rect.max_x, 380);
}

TEST(PageTextLayout, OneLineIsOneBlock)
{
    std::vector<PageGlyph> glyphs;
    add_word(glyphs, "x", 20, 100, 110);
    EXPECT_EQ(pdf_page_text_layout(glyphs, a4_page).size(), 1u);
}

TEST(PageTextLayout, BlocksFollowTheirTopsAndLinesTheirDrawingOrder)
{
    // Drawn from the bottom of the page upwards: the gaps and the threshold are negative, every
    // line starts a block, and the blocks are put in top-down order.
    std::vector<PageGlyph> glyphs;
    add_word(glyphs, "three", 310, 140, 150);
    add_word(glyphs, "two", 310, 120, 130);
    add_word(glyphs, "one", 310, 100, 110);
    EXPECT_EQ(block_texts(pdf_page_text_layout(glyphs, a4_page)), (Texts { "one\n", "two\n", "three\n" }));

    // Within a block a later line that lies higher keeps its place: 50 lines 2 apart, then
    // one above the last (gap -22, threshold 1.5 x 76 / 50).
    std::vector<PageGlyph> block;
    for (int k = 0; k < 50; ++k)
        add_word(block, "aaaa", 310, 100 + 12.0f * k, 110 + 12.0f * k, 40);
    add_word(block, "zzzz", 310, 676, 686, 40);
    auto blocks = pdf_page_text_layout(block, a4_page);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].children.size(), 51u);
    EXPECT_EQ(cursor::line_glyphs_text(blocks[0].children.back().glyphs), "zzzz");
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

// The joining as first written: passes over the whole list until nothing changes.
std::vector<TextLine> join_by_passes(std::vector<PageGlyph> const& glyphs)
{
    float const inf = std::numeric_limits<float>::infinity();
    std::vector<TextLine> lines;
    for (auto const& g : glyphs) {
        TextLine line;
        LayoutGlyph laid;
        laid.code_point = g.character;
        laid.rect = g.rect;
        laid.color = g.color;
        line.glyphs.push_back(laid);
        lines.push_back(line);
    }
    while (true) {
        std::vector<std::pair<float, float>> spans;
        for (auto& line : lines) {
            float top = inf;
            float bottom = -inf;
            for (auto const& g : line.glyphs) {
                if (!std::isnan(g.rect.min_y))
                    top = std::min(top, g.rect.min_y);
                if (!std::isnan(g.rect.max_y))
                    bottom = std::max(bottom, g.rect.max_y);
            }
            for (auto& g : line.glyphs) {
                g.rect.min_y = top;
                g.rect.max_y = bottom;
                line.rect.add_point({ g.rect.min_x, top });
                line.rect.add_point({ g.rect.max_x, bottom });
            }
            spans.push_back({ top, bottom });
        }
        if (lines.size() == 1)
            break;
        std::vector<bool> marked(lines.size(), false);
        bool any = false;
        for (size_t k = 1; k < lines.size(); ++k) {
            marked[k] = spans[k].second >= spans[k - 1].first && spans[k - 1].second >= spans[k].first;
            any = any || marked[k];
        }
        if (!any)
            break;
        for (size_t k = lines.size(); k-- > 1;) {
            if (!marked[k])
                continue;
            auto& head = lines[k - 1].glyphs;
            head.insert(head.end(), lines[k].glyphs.begin(), lines[k].glyphs.end());
            lines.erase(lines.begin() + static_cast<ptrdiff_t>(k));
        }
    }
    return lines;
}

bool same(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool same(rendering::Rect const& a, rendering::Rect const& b)
{
    return same(a.min_x, b.min_x) && same(a.min_y, b.min_y) && same(a.max_x, b.max_x) && same(a.max_y, b.max_y);
}

TEST(PageTextLayout, OnePassJoinsLikeRepeatedPasses)
{
    std::mt19937 random(20261217);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    auto coordinate = [&]() -> float {
        switch (random() % 24) {
        case 0:
            return nan;
        case 1:
            return inf;
        case 2:
            return -inf;
        default:
            return static_cast<float>(random() % 200) / 4;
        }
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<PageGlyph> glyphs(random() % 40);
        for (auto& g : glyphs) {
            g.character = 'a' + random() % 26;
            float top = coordinate();
            float height = static_cast<float>(random() % 12);
            float bottom = random() % 16 == 0 ? coordinate() : top + height;
            g.rect = { coordinate(), top, coordinate(), bottom };
        }
        auto expected = join_by_passes(glyphs);
        auto actual = join_glyph_lines(glyphs);
        ASSERT_EQ(actual.size(), expected.size()) << "round " << round;
        for (size_t l = 0; l < actual.size(); ++l) {
            ASSERT_TRUE(same(actual[l].rect, expected[l].rect)) << "round " << round << " line " << l;
            ASSERT_EQ(actual[l].glyphs.size(), expected[l].glyphs.size());
            for (size_t g = 0; g < actual[l].glyphs.size(); ++g) {
                ASSERT_EQ(actual[l].glyphs[g].code_point, expected[l].glyphs[g].code_point);
                ASSERT_TRUE(same(actual[l].glyphs[g].rect, expected[l].glyphs[g].rect)) << "round " << round;
            }
        }
    }
}

TEST(PageTextLayout, HostileLineCountStaysFast)
{
    // Glyphs whose spans each touch only the next one: one line, joined in one pass.
    std::vector<PageGlyph> glyphs;
    for (int i = 0; i < 200000; ++i)
        glyphs.push_back(glyph('a', float(i), float(i), float(i + 1), float(i + 1)));
    auto lines = join_glyph_lines(glyphs);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].glyphs.size(), 200000u);
}

}
}
