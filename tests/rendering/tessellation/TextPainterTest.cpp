#include "rendering/RenderingFixtures.h"
#include "rendering/TraceDevice.h"
#include "rendering/tessellation/TextPainter.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(laid_out.vertex_count, 24u);
    EXPECT_EQ(laid_out.index_count, 42u);
    EXPECT_FALSE(laid_out.mesh_bounds.is_empty());
}
