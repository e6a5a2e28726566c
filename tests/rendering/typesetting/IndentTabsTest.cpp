#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// Where the first glyph of `chr` stands on the page, from the text area's left edge.
float glyph_x(PaginatedPage const& page, char32_t chr)
{
    float found = -1000;
    for (auto const& node : page.body) {
        node.for_each_line([&](ShapedLine const& line) {
            if (found > -1000 || !line.row_text || line.row_text->rows.empty())
                return;
            for (auto const& glyph : TextCache::row_glyphs(line.row_text)->rows.front().glyphs) {
                if (glyph.chr == chr) {
                    found = line.x + glyph.x - page.content_rect.min_x;
                    return;
                }
            }
        });
    }
    return found;
}

}

// A clause label and heading after tabs in a paragraph indented half an inch left of the
// margin: the label at the quarter-inch stop, the heading at the default half-inch one, both
// measured from the margin (a half inch is 45 layout units).
TEST(IndentTabs, TabsAfterANegativeIndentStopWhereWordPutsThem)
{
    PackageParts parts;
    parts.settings = "<w:defaultTabStop w:val=\"720\"/>";
    parts.body = "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"-720\" w:right=\"-360\"/></w:pPr>"
                 "<w:r><w:tab/><w:t>(a)</w:t><w:tab/><w:t>Equity Financing</w:t></w:r></w:p>"
                 // A clause number at the indent, its text at the default stop after it.
                 "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1080\"/></w:tabs><w:ind w:left=\"0\"/></w:pPr>"
                 "<w:r><w:t>1.1</w:t><w:tab/><w:t>X</w:t><w:tab/><w:t>Payment</w:t></w:r></w:p>";
    PaginatedPackage const laid_out(parts);
    ASSERT_EQ(laid_out.pages().size(), 1u);
    auto const& page = laid_out.pages()[0];
    EXPECT_NEAR(glyph_x(page, U'('), 22.5f, 0.05f);
    EXPECT_NEAR(glyph_x(page, U'E'), 45, 0.05f);
    // After the explicit stop at three quarters of an inch, the next is at an inch.
    EXPECT_NEAR(glyph_x(page, U'X'), 67.5f, 0.05f);
    EXPECT_NEAR(glyph_x(page, U'P'), 90, 0.05f);
}
