#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// A letter page of one-line paragraphs with the given top and bottom margins (twips) and a
// header and a footer of `parts_lines` lines each, both half an inch from the edge.
PackageParts margins_page(int top, int bottom, int parts_lines)
{
    PackageParts parts;
    for (int i = 1; i <= 120; ++i)
        parts.body += run_paragraph("Line " + std::to_string(i));
    std::string references;
    if (parts_lines > 0) {
        std::string lines;
        for (int i = 1; i <= parts_lines; ++i)
            lines += run_paragraph("Part line " + std::to_string(i));
        parts.headers = { { "rIdH", lines } };
        parts.footers = { { "rIdF", lines } };
        references = "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:footerReference w:type=\"default\" r:id=\"rIdF\"/>";
    }
    parts.body += "<w:sectPr>" + references + "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"" + std::to_string(top) + "\" w:right=\"1440\" w:bottom=\""
        + std::to_string(bottom) + "\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    return parts;
}

size_t margin_page_lines(PaginatedPage const& page)
{
    size_t lines = 0;
    for (auto const& node : page.body)
        node.for_each_line([&](ShapedLine const&) { ++lines; });
    return lines;
}

float margin_page_top(PaginatedPage const& page)
{
    return page.body.empty() ? -1.0f : page.body.front().bounds().min_y;
}

}

// A negative top or bottom margin is as wide as its size, and the body keeps that edge when
// the header or footer runs past it; a positive one gives way to them.
TEST(PageMargins, ANegativeMarginKeepsTheBodyAtItsSizeWhateverTheHeaderOrFooterTakes)
{
    // 1440 twips are 90 layout units; the page is 990 high.
    PaginatedPackage const plain(margins_page(1440, 1440, 0));
    ASSERT_GE(plain.pages().size(), 2u);
    size_t const full = margin_page_lines(plain.pages()[0]);
    EXPECT_NEAR(margin_page_top(plain.pages()[0]), 90, 0.01f);

    struct Case {
        int top;
        int bottom;
        bool body_at_top_margin;
        bool as_many_lines;
    };
    for (Case const& c : { Case { -1440, -1440, true, true }, Case { -1440, 1440, true, false }, Case { 1440, -1440, false, false }, Case { 1440, 1440, false, false } }) {
        SCOPED_TRACE(std::to_string(c.top) + " " + std::to_string(c.bottom));
        // Six lines reach from half an inch well past the inch of the margin.
        PaginatedPackage const laid_out(margins_page(c.top, c.bottom, 6));
        auto const& pages = laid_out.pages();
        ASSERT_GE(pages.size(), 2u);
        for (size_t p = 0; p + 1 < pages.size(); ++p) {
            SCOPED_TRACE(p);
            auto const& page = pages[p];
            ASSERT_TRUE(page.header && page.footer);
            EXPECT_EQ(page.content_rect.min_y == 90, c.body_at_top_margin);
            EXPECT_EQ(std::abs(margin_page_top(page) - 90) < 0.01f, c.body_at_top_margin);
            EXPECT_EQ(page.content_rect.max_y == 990 - 90, c.bottom < 0);
            EXPECT_EQ(margin_page_lines(page) == full, c.as_many_lines);
            // The header still stands half an inch from the top, the footer from the foot.
            EXPECT_NEAR(page.header->front().bounds().min_y, 45, 0.01f);
        }
    }
}
