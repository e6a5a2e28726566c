#include "rendering/tessellation/RowTessellator.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using quarvel::stdx::Color;

namespace {

constexpr Color dark_red { 200, 0, 0, 255 };
constexpr Color dark_blue { 0, 0, 200, 255 };
constexpr Color yellow { 255, 255, 0, 255 };

// A glyph at x with `advance`, its row top at 0 (ascent 8, baseline 8), line height 10.
TextGlyph glyph(float x, float advance, uint32_t section, bool image = true)
{
    TextGlyph result;
    result.chr = 'x';
    result.x = x;
    result.y = 8;
    result.advance = advance;
    result.section_index = section;
    if (image)
        result.image = 1;
    return result;
}

TextLayoutJob job_with(std::vector<RunFormat> const& formats)
{
    TextLayoutJob job;
    for (auto const& format : formats)
        job.sections.push_back(TextSection { format, 0, 0, 0 });
    return job;
}

// Every section has ascent 8 and line height 10 but those `line_heights` gives; every
// glyph's image is the one image.
RowMesh tessellate(std::vector<TextGlyph> const& glyphs, TextLayoutJob const& job, float pixels_per_point = 1, std::vector<float> const& line_heights = {})
{
    TextRow row;
    row.glyphs = std::vector<TextGlyph>(glyphs);
    GlyphTables tables;
    tables.images = { AtlasRect { 0.25f, -6.4f, 4, 6, 10, 20, 14, 26 } };
    for (size_t s = 0; s < job.sections.size(); ++s)
        tables.sections.push_back(SectionMetrics { s < line_heights.size() ? line_heights[s] : 10.0f, 8 });
    return RowTessellator::tessellate(row, job, tables, pixels_per_point, SectionPaints::of(job));
}

}

TEST(RowTessellator, RowWithoutGlyphsHasAnEmptyMesh)
{
    auto mesh = tessellate({}, job_with({ RunFormat {} }));
    EXPECT_TRUE(mesh.mesh.vertices.empty());
    EXPECT_TRUE(mesh.mesh.indices.empty());
    EXPECT_TRUE(mesh.mesh_bounds.is_empty());
    EXPECT_EQ(mesh.glyph_index_start, 0u);
    EXPECT_EQ(mesh.glyph_vertex_start, 0u);
    EXPECT_EQ(mesh.glyph_vertex_end, 0u);
}

TEST(RowTessellator, GlyphQuadsSnapTheirCornerToThePixelGrid)
{
    RunFormat format;
    format.color = dark_red;
    auto row = tessellate({ glyph(10.3f, 5, 0), glyph(15.3f, 5, 0, false) }, job_with({ format }), 2);
    auto const& mesh = row.mesh;
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t> { 0, 1, 2, 2, 1, 3 }));
    // (10.55, 1.6) snaps to (10.5, 1.5) at two pixels per point; the size is not snapped.
    EXPECT_EQ(mesh.vertices[0], (Vertex { { 10.5f, 1.5f }, { 10, 20 }, dark_red }));
    EXPECT_EQ(mesh.vertices[1], (Vertex { { 14.5f, 1.5f }, { 14, 20 }, dark_red }));
    EXPECT_EQ(mesh.vertices[2], (Vertex { { 10.5f, 7.5f }, { 10, 26 }, dark_red }));
    EXPECT_EQ(mesh.vertices[3], (Vertex { { 14.5f, 7.5f }, { 14, 26 }, dark_red }));
    EXPECT_EQ(row.glyph_index_start, 0u);
    EXPECT_EQ(row.glyph_vertex_start, 0u);
    EXPECT_EQ(row.glyph_vertex_end, 4u);
    EXPECT_EQ(row.mesh_bounds, (Rect { 10.5f, 1.5f, 14.5f, 7.5f }));

    // Halves round away from zero.
    auto negative = tessellate({ glyph(-10.75f, 5, 0) }, job_with({ format }), 1);
    EXPECT_EQ(negative.mesh.vertices[0].position.x, -11.0f);
}

TEST(RowTessellator, OneHighlightSpansARunOfOneBackground)
{
    RunFormat marked;
    marked.background = yellow;
    RunFormat plain;
    auto row = tessellate({ glyph(0, 5, 0), glyph(7, 5, 0, false), glyph(14, 5, 0), glyph(19, 5, 1), glyph(24, 5, 0) }, job_with({ marked, plain }));
    auto const& mesh = row.mesh;
    // Two highlights (the plain glyph closes the first), then four glyph quads.
    ASSERT_EQ(row.glyph_vertex_start, 8u);
    EXPECT_EQ(row.glyph_index_start, 12u);
    EXPECT_EQ(mesh.vertices[0], (Vertex { { 0, 0 }, { 0, 0 }, yellow }));
    EXPECT_EQ(mesh.vertices[3], (Vertex { { 19, 10 }, { 0, 0 }, yellow })); // over the gap to 14 + 5
    EXPECT_EQ(mesh.vertices[4].position, (Vec2 { 24, 0 }));
    EXPECT_EQ(mesh.vertices[7].position, (Vec2 { 29, 10 }));
    EXPECT_EQ(row.glyph_vertex_end, 8u + 16u);

    // A different line box starts a new highlight.
    auto split = tessellate({ glyph(0, 5, 0), glyph(5, 5, 1) }, job_with({ marked, marked }), 1, { 10, 12 });
    EXPECT_EQ(split.glyph_vertex_start, 8u);
}

TEST(RowTessellator, DecorationsMergeIntoOneStrokePerRun)
{
    RunFormat underlined;
    underlined.underline = Stroke { 2, dark_blue };
    auto row = tessellate({ glyph(0, 5, 0), glyph(5, 5, 0, false), glyph(10, 5, 0) }, job_with({ underlined }));
    // One thick stroke: eight vertices after the two glyph quads, from x 0 to 15 at y 10.
    ASSERT_EQ(row.mesh.vertices.size(), 8u + 8u);
    auto const& first = row.mesh.vertices[8];
    auto const& inner = row.mesh.vertices[9];
    auto const& end_inner = row.mesh.vertices[13];
    EXPECT_EQ(inner.position, (Vec2 { 0, 10.5f }));
    EXPECT_EQ(end_inner.position, (Vec2 { 15, 10.5f }));
    EXPECT_EQ(inner.color, dark_blue);
    EXPECT_EQ(first.color, Color {});
    EXPECT_EQ(row.mesh_bounds, (Rect { -1, 2, 16, 11.5f })); // glyph tops snap from 1.6 to 2

    // A size change starts a new segment at the first glyph of the new size.
    auto two = tessellate({ glyph(0, 5, 0), glyph(5, 5, 0), glyph(15, 5, 1) }, job_with({ underlined, underlined }), 1, { 10, 14 });
    EXPECT_EQ(two.mesh.vertices.size(), 12u + 16u);
    EXPECT_EQ(two.mesh.vertices[12 + 1].position, (Vec2 { 0, 10.5f }));
    EXPECT_EQ(two.mesh.vertices[12 + 5].position, (Vec2 { 10, 10.5f }));
    EXPECT_EQ(two.mesh.vertices[12 + 9].position, (Vec2 { 15, 14.5f }));
    EXPECT_EQ(two.mesh.vertices[12 + 13].position, (Vec2 { 20, 14.5f }));
}

TEST(RowTessellator, DecorationLinesSitOnTheLineBox)
{
    struct Case {
        char const* what;
        Stroke RunFormat::*stroke;
        std::vector<float> ys;
    };
    Case const cases[] = {
        { "underline", &RunFormat::underline, { 10 } },
        { "double underline", &RunFormat::double_underline, { 7, 9 } },
        { "strike-through", &RunFormat::strikethrough, { 5 } },
        { "double strike-through", &RunFormat::double_strikethrough, { 7, 3 } },
    };
    for (auto const& c : cases) {
        RunFormat format;
        format.*c.stroke = Stroke { 1, dark_red };
        auto row = tessellate({ glyph(0, 5, 0, false) }, job_with({ format }));
        // Thin strokes: three vertices a point, the middle one on the line.
        ASSERT_EQ(row.mesh.vertices.size(), 6 * c.ys.size()) << c.what;
        for (size_t i = 0; i < c.ys.size(); ++i) {
            EXPECT_EQ(row.mesh.vertices[6 * i + 1].position, (Vec2 { 0, c.ys[i] })) << c.what;
            EXPECT_EQ(row.mesh.vertices[6 * i + 4].position, (Vec2 { 5, c.ys[i] })) << c.what;
            EXPECT_EQ(row.mesh.vertices[6 * i + 1].color, dark_red) << c.what;
        }
    }
}

TEST(RowTessellator, ZeroWidthStrokeTakesPartInMergingButDrawsNothing)
{
    RunFormat hairless;
    hairless.underline = Stroke { 0, dark_red };
    RunFormat drawn;
    drawn.underline = Stroke { 1, dark_red };
    EXPECT_TRUE(hairless.underline.is_present());
    EXPECT_TRUE(tessellate({ glyph(0, 5, 0, false), glyph(5, 5, 0, false) }, job_with({ hairless })).mesh.vertices.empty());
    // The zero-width run ends where the drawn one starts.
    auto row = tessellate({ glyph(0, 5, 0, false), glyph(5, 5, 1, false) }, job_with({ hairless, drawn }));
    ASSERT_EQ(row.mesh.vertices.size(), 6u);
    EXPECT_EQ(row.mesh.vertices[1].position, (Vec2 { 5, 10 }));
    EXPECT_EQ(row.mesh.vertices[4].position, (Vec2 { 10, 10 }));
}
