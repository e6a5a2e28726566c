// Sections on a line grid (w:docGrid) laid out through every stage onto pages.
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// Layout units are 0.8 points: twips / 16.
constexpr float units_per_twip = 1.0f / 16.0f;

// An A4 page with inch margins (the text area 13958 twips high), a grid as given, a header.
std::string grid_section(std::string const& grid)
{
    return "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
           "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/>"
        + grid + "</w:sectPr>";
}

// A body on the grid section's pages, with a header of one line.
struct LaidGrid : PaginatedPackage {
    explicit LaidGrid(std::string const& body)
        : PaginatedPackage([&] {
            PackageParts parts;
            parts.body = body;
            parts.headers.emplace_back("rIdHeader", run_paragraph("Header line"));
            return parts;
        }())
    {
    }
};

// The heights of the lines of a page's body (table cells included) or header, in order.
std::vector<float> grid_line_heights(std::vector<LayoutNode> const& nodes)
{
    std::vector<float> heights;
    for (auto const& node : nodes)
        node.for_each_line([&](ShapedLine const& line) { heights.push_back(line.row_height()); });
    return heights;
}

}

TEST(LineGrid, LinesTakeWholePitchesOfTheirSectionsGrid)
{
    // One 10-point line of text (Noto, about 13.6 points high), under each grid and spacing,
    // and whole pitches of a grid of 15.6 points (312 twips) where they apply.
    std::string const text = run_paragraph("Grid");
    float const natural = grid_line_heights(LaidGrid(text + grid_section("")).pages().at(0).body).at(0);
    ASSERT_GT(natural, 312 * units_per_twip * 0.8f);
    ASSERT_LT(natural, 312 * units_per_twip);
    float const pitch = 312 * units_per_twip;
    struct Case {
        char const* name;
        std::string paragraph_properties;
        std::string grid;
        float expected;
    };
    Case const cases[] = {
        { "lines", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", pitch },
        { "lines and characters", "", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\" w:charSpace=\"4096\"/>", pitch },
        { "snap to characters", "", "<w:docGrid w:type=\"snapToChars\" w:linePitch=\"312\"/>", pitch },
        { "no grid type", "", "<w:docGrid w:linePitch=\"312\"/>", natural },
        { "type default", "", "<w:docGrid w:type=\"default\" w:linePitch=\"312\"/>", natural },
        { "a pitch below the text takes two", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"200\"/>", 2 * 200 * units_per_twip },
        { "one and a half lines of pitches", "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", 1.5f * pitch },
        { "at least above the pitch", "<w:spacing w:line=\"480\" w:lineRule=\"atLeast\"/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", 30 },
        { "at least below the pitch", "<w:spacing w:line=\"100\" w:lineRule=\"atLeast\"/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", pitch },
        { "exact leaves the grid", "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", 15 },
        { "paragraph off the grid", "<w:snapToGrid w:val=\"0\"/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", natural },
        { "paragraph on the grid", "<w:snapToGrid/>", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>", pitch },
        // Broken grids lay out as if there were none.
        { "zero pitch", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"0\"/>", natural },
        { "negative pitch", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"-312\"/>", natural },
        { "no pitch", "", "<w:docGrid w:type=\"lines\"/>", natural },
        { "pitch not a number", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"twelve\"/>", natural },
        { "pitch past the text area", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"13959\"/>", natural },
        { "pitch past 32 bits", "", "<w:docGrid w:type=\"lines\" w:linePitch=\"99999999999\"/>", natural },
        { "unknown type", "", "<w:docGrid w:type=\"rows\" w:linePitch=\"312\"/>", natural },
    };
    for (auto const& c : cases) {
        std::string body = "<w:p><w:pPr>" + c.paragraph_properties + "</w:pPr><w:r><w:t>Grid</w:t></w:r></w:p>" + grid_section(c.grid);
        LaidGrid laid(body);
        auto heights = grid_line_heights(laid.pages().at(0).body);
        ASSERT_EQ(heights.size(), 1u) << c.name;
        EXPECT_NEAR(heights[0], c.expected, 0.01f) << c.name;
    }

    // A pitch of a twentieth of a point leaves the line at its height, within the pitch.
    auto fine = grid_line_heights(LaidGrid(text + grid_section("<w:docGrid w:type=\"lines\" w:linePitch=\"1\"/>")).pages().at(0).body);
    EXPECT_GE(fine.at(0), natural - 0.001f);
    EXPECT_LE(fine.at(0), natural + units_per_twip);
}

TEST(LineGrid, TheBodyAndItsTablesTakeTheGridHeadersDoNot)
{
    std::string const grid = "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>";
    std::string const body = run_paragraph("Body") + "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + run_paragraph("Cell") + "</w:tc></w:tr></w:tbl>"
        + run_paragraph("Large", "<w:sz w:val=\"48\"/>") + grid_section(grid);
    LaidGrid on(body);
    LaidGrid off(run_paragraph("Body") + "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + run_paragraph("Cell") + "</w:tc></w:tr></w:tbl>"
        + run_paragraph("Large", "<w:sz w:val=\"48\"/>") + grid_section(""));
    float const pitch = 312 * units_per_twip;
    auto heights = grid_line_heights(on.pages().at(0).body);
    auto natural = grid_line_heights(off.pages().at(0).body);
    ASSERT_EQ(heights.size(), 3u);
    ASSERT_EQ(natural.size(), 3u);
    EXPECT_FLOAT_EQ(heights[0], pitch);
    EXPECT_FLOAT_EQ(heights[1], pitch);
    // 24-point text (about 32.7 points) takes three pitches, its text in their middle.
    EXPECT_FLOAT_EQ(heights[2], 3 * pitch);
    EXPECT_EQ(grid_line_heights(*on.pages().at(0).header), grid_line_heights(*off.pages().at(0).header));
}

TEST(LineGrid, APageHoldsAsManyLinesAsItsGridHas)
{
    // Word's Chinese page: A4, inch margins, a pitch of 15.6 points: 44 lines a page.
    std::string body;
    for (int i = 0; i < 100; ++i)
        body += "<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:r><w:t>Line " + std::to_string(i) + "</w:t></w:r></w:p>";
    LaidGrid laid(body + grid_section("<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/>"));
    auto const& pages = laid.pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(grid_line_heights(pages[0].body).size(), 44u);
    EXPECT_EQ(grid_line_heights(pages[1].body).size(), 44u);
    EXPECT_EQ(grid_line_heights(pages[2].body).size(), 12u);
}

TEST(LineGrid, ABrokenPitchLaysOutALongDocumentInBoundedTime)
{
    // A pitch of one twip on a thousand paragraphs: every line its own height, quickly.
    std::string body;
    for (int i = 0; i < 1000; ++i)
        body += run_paragraph("Paragraph " + std::to_string(i) + " of a document whose grid is one twip.");
    auto const start = std::chrono::steady_clock::now();
    LaidGrid fine(body + grid_section("<w:docGrid w:type=\"lines\" w:linePitch=\"1\"/>"));
    LaidGrid none(body + grid_section(""));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
    EXPECT_EQ(fine.pages().size(), none.pages().size());
}
