#include "docx/core/PartReader.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/theme/Theme.h"
#include "rendering/LayoutContext.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/TraceDevice.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/tessellation/TextPainter.h"
#include "rendering/text/FontChoice.h"
#include "rendering/text/RunStyle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

TEST(TextPainter, PaintsEveryRowWithTriangles)
{
    auto set = test_font_set();
    RunFormat underlined = format("mono", 10);
    underlined.underline = Stroke { 1, { 0, 0, 0, 255 } };
    auto job = single_section_job("ab\n\n c", underlined, std::numeric_limits<float>::infinity());
    auto laid_out = layout_text(*set, job, {}, Justification::Left);
    ASSERT_EQ(laid_out.rows.size(), 3u);
    TraceDevice device;
    TextPainter::paint(device, laid_out, { 10, 20 }, 4);
    // Two glyph quads and a thin underline; the empty row is passed over; a space and a
    // letter with their underline.
    EXPECT_EQ(device.lines(), (std::vector<std::string> {
                                  "fill_mesh texture 4 at 10,20 vertices 14 indices 24",
                                  "fill_mesh texture 4 at 10,20 vertices 10 indices 18",
                              }));
}

TEST(TextPainter, AHighlightIsPaintedSolidBehindItsText)
{
    auto element = quarvel::docx::parse_fixed_element(
        "<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:highlight w:val=\"yellow\"/></w:rPr>");
    LayoutContext context = builtin_font_context();
    quarvel::docx::ATheme theme;
    FontChooser fonts(context, theme);
    RunStyle style = RunStyle::plain("", context.points_per_unit);
    style.apply_run_properties(element.as<quarvel::docx::RPr>(), fonts);

    auto set = test_font_set();
    auto job = single_section_job("Note", style.to_format(DarkMode::Off), std::numeric_limits<float>::infinity());
    auto laid_out = layout_text(*set, job, {}, Justification::Left);
    ASSERT_EQ(laid_out.rows.size(), 1u);
    auto const& glyphs = laid_out.rows[0].glyphs;
    ASSERT_EQ(glyphs.size(), 4u);
    TraceDevice device;
    device.show_solid_quads(true);
    TextPainter::paint(device, laid_out, { 0, 0 }, 4);
    // One opaque yellow quad from the first glyph to the end of the last, painted before the
    // glyphs, over the line's height; then the glyph quads.
    char expected[128];
    GlyphTables const& tables = laid_out.glyph_tables();
    float const top = glyphs[0].y - tables.font_ascent(glyphs[0]);
    std::snprintf(expected, sizeof expected, "  solid (%g,%g)-(%g,%g) #ffff00ff", double(glyphs[0].x), double(top), double(glyphs[3].x + glyphs[3].advance),
        double(top + tables.line_height(glyphs[0])));
    ASSERT_EQ(device.lines().size(), 2u);
    EXPECT_EQ(device.lines()[1], expected);
    EXPECT_EQ(device.lines()[0], "fill_mesh texture 4 at 0,0 vertices 20 indices 30");
}
