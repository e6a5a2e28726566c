// Sections on a line grid (w:docGrid) laid out through every stage onto pages.
#include "rendering/framing/FramingFixture.h"
#include "rendering/fonts/FontSubstitutes.h"
#include "rendering/fonts/SystemFontScan.h"
#include "rendering/shaping/TextCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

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

namespace {

// An A4 page with margins of 1800 twips left and right: a text area 8306 twips (415.3 points)
// wide.
std::string character_grid_section(std::string const& grid)
{
    return "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
           "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/>"
        + grid + "</w:sectPr>";
}

// The characters of each line of a page's body, and the pen positions of the first line's.
struct LineCharacters {
    std::vector<size_t> counts;
    std::vector<float> first_line_x;
};

LineCharacters line_characters(PaginatedPage const& page)
{
    LineCharacters result;
    for (auto const& node : page.body) {
        node.for_each_line([&](ShapedLine const& line) {
            if (!line.row_text || line.row_text->rows.empty())
                return;
            size_t count = 0;
            for (auto const& glyph : TextCache::row_glyphs(line.row_text)->rows.front().glyphs) {
                if (glyph.kind >= paragraph_mark_glyph)
                    continue;
                ++count;
                if (result.counts.empty())
                    result.first_line_x.push_back(glyph.x);
            }
            result.counts.push_back(count);
        });
    }
    return result;
}

}

// On a grid of lines and characters (w:charSpace), each East Asian character of the
// document's default size advances by the grid's character pitch, that size plus charSpace
// 4096ths of a point, so a line holds as many as whole pitches fit in the text area, as Word
// sets them: 415.3 points at 11 points a pitch hold 37, at 10.256 points 40 (the form Word
// writes a negative value in, unsigned, means the same). Without a character grid a 10.5-point
// character takes its own width (39 a line), and Latin text lays out as without a grid.
TEST(LineGrid, EastAsianCharactersAdvanceByTheCharacterPitch)
{
    if (!FontSubstitutes::for_language("simsun", "zh-cn"))
        GTEST_SKIP() << "no face on this machine covers Chinese: scripts/setup.sh installs fonts-noto-cjk";
    // The built-in faces, with the machine's own for the East Asian text.
    LayoutContext const fonts = [] {
        LayoutContext context = builtin_font_context();
        context.font_registry.system_fonts = SystemFontScan::build({ "/usr/share/fonts" });
        SystemFontScan::add_builtin_fonts(context.font_registry.system_fonts);
        context.font_registry.system_families = SystemFontScan::families(context.font_registry.system_fonts);
        return context;
    }();
    // A default size of 10.5 points, the East Asian font one fontconfig stands in for.
    std::string const styles = "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:eastAsia=\"SimSun\"/>"
                               "<w:sz w:val=\"21\"/></w:rPr></w:rPrDefault></w:docDefaults>";
    std::string chinese;
    for (int i = 0; i < 300; ++i)
        chinese += i % 3 == 0 ? "\u4e2d" : i % 3 == 1 ? "\u6587" : "\u5b57";
    std::string latin;
    for (int i = 0; i < 30; ++i)
        latin += "The parties agree as follows. ";
    auto lay_out = [&](std::string const& text, std::string const& grid) {
        PackageParts parts;
        parts.styles = styles;
        parts.body = run_paragraph(text) + character_grid_section(grid);
        PaginatedPackage const laid(parts, fonts);
        return line_characters(laid.pages().at(0));
    };

    struct Case {
        char const* name;
        char const* grid;
        size_t per_line;
    };
    Case const cases[] = {
        { "a wider pitch", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\" w:charSpace=\"2048\"/>", 37 },
        { "a narrower pitch", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\" w:charSpace=\"-1000\"/>", 40 },
        { "a narrower pitch written unsigned", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\" w:charSpace=\"4294966296\"/>", 40 },
        { "snapped to characters", "<w:docGrid w:type=\"snapToChars\" w:linePitch=\"312\" w:charSpace=\"-1000\"/>", 40 },
        { "a grid of lines only", "<w:docGrid w:type=\"lines\" w:linePitch=\"312\" w:charSpace=\"2048\"/>", 39 },
        { "no grid", "", 39 },
        { "no character space", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\"/>", 39 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const lines = lay_out(chinese, c.grid);
        ASSERT_GE(lines.counts.size(), 3u);
        // Every full line holds the same number; the last holds what is left.
        for (size_t i = 0; i + 1 < lines.counts.size(); ++i)
            EXPECT_EQ(lines.counts[i], c.per_line) << "line " << i;
        EXPECT_EQ(lines.counts.back(), 300 - c.per_line * (lines.counts.size() - 1));
    }

    // The pitch itself: 10.5 points less 1000/4096 of one, in layout units of 0.8 points.
    auto const narrow = lay_out(chinese, cases[1].grid);
    ASSERT_GE(narrow.first_line_x.size(), 2u);
    EXPECT_NEAR(narrow.first_line_x[1] - narrow.first_line_x[0], (10.5f - 1000.0f / 4096.0f) / 0.8f, 0.01f);

    // Latin text stands where it stands without a grid.
    auto const plain = lay_out(latin, "");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const gridded = lay_out(latin, c.grid);
        EXPECT_EQ(gridded.counts, plain.counts);
        EXPECT_EQ(gridded.first_line_x, plain.first_line_x);
    }
}
