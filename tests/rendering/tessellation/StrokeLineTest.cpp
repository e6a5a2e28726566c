#include "rendering/tessellation/StrokeLine.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using quarvel::stdx::Color;

TEST(StrokeLine, AddsNothingForInvisibleLines)
{
    struct Case {
        float width;
        Color color;
        Vec2 end;
    };
    Case const cases[] = {
        { 0, { 255, 0, 0, 255 }, { 10, 0 } },
        { -1, { 255, 0, 0, 255 }, { 10, 0 } },
        { 1, {}, { 10, 0 } },
        { 1, { 255, 0, 0, 255 }, { 0, 0 } },
    };
    for (auto const& c : cases) {
        Mesh mesh;
        stroke_line(mesh, { 0, 0 }, c.end, c.width, c.color, 1);
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
    }
}

TEST(StrokeLine, ThinLineIsAFringeAroundAFadedCentre)
{
    Mesh mesh;
    Color const color { 200, 100, 0, 255 };
    stroke_line(mesh, { 0, 10 }, { 20, 10 }, 0.5f, color, 1);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t> { 0, 1, 3, 1, 3, 4, 1, 2, 4, 2, 4, 5 }));
    Color const half { 100, 50, 0, 128 };
    EXPECT_EQ(mesh.vertices[0], (Vertex { { 0, 11 }, {}, Color {} }));
    EXPECT_EQ(mesh.vertices[1], (Vertex { { 0, 10 }, {}, half }));
    EXPECT_EQ(mesh.vertices[2], (Vertex { { 0, 9 }, {}, Color {} }));
    EXPECT_EQ(mesh.vertices[4], (Vertex { { 20, 10 }, {}, half }));
}

TEST(StrokeLine, ThickLineHasAnOpaqueBandAndFadingEdgesAndEnds)
{
    Mesh mesh;
    Color const color { 0, 0, 255, 255 };
    stroke_line(mesh, { 0, 10 }, { 20, 10 }, 3, color, 2);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.indices.size(), 30u);
    // Band half width (3 - 0.5) / 2, fringe 0.5, ends pushed out by the fringe.
    std::vector<Vec2> const positions {
        { -0.5f, 11.75f }, { 0, 11.25f }, { 0, 8.75f }, { -0.5f, 8.25f },
        { 20.5f, 11.75f }, { 20, 11.25f }, { 20, 8.75f }, { 20.5f, 8.25f },
    };
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(mesh.vertices[i].position, positions[i]) << i;
        bool inner = i % 4 == 1 || i % 4 == 2;
        EXPECT_EQ(mesh.vertices[i].color, inner ? color : Color {}) << i;
    }
}
