#pragma once

#include "rendering/Geometry.h"
#include "stdx/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::rendering {

// A corner of texels of the glyph atlas, whose sides stay within 16 bits.
struct AtlasPoint {
    uint16_t x { 0 };
    uint16_t y { 0 };

    bool operator==(AtlasPoint const&) const = default;
};

// Every glyph on every laid-out page has four.
struct Vertex {
    Vec2 position;     // layout units
    AtlasPoint uv;     // texels of the glyph atlas; (0, 0) is its white texel
    stdx::Color color; // premultiplied

    bool operator==(Vertex const&) const = default;
};
static_assert(sizeof(Vertex) == 16);

// A triangle mesh for the painter: three indices a triangle.
struct Mesh {
    std::vector<uint32_t> indices;
    std::vector<Vertex> vertices;
    uint64_t texture_id { 0 };

    // Four vertices (top-left, top-right, bottom-left, bottom-right) and the triangles
    // (0, 1, 2) and (2, 1, 3) of them.
    void add_quad(Vec2 top_left, Vec2 bottom_right, AtlasPoint uv_top_left, AtlasPoint uv_bottom_right, stdx::Color color)
    {
        size_t vertex_at = vertices.size();
        size_t index_at = indices.size();
        vertices.resize(vertex_at + 4);
        indices.resize(index_at + 6);
        write_quad(vertices.data() + vertex_at, indices.data() + index_at, static_cast<uint32_t>(vertex_at), top_left, bottom_right, uv_top_left, uv_bottom_right, color);
    }
    // Writes a quad's four vertices and six indices (base is the index of its first vertex).
    static void write_quad(Vertex* vertex, uint32_t* index, uint32_t base, Vec2 top_left, Vec2 bottom_right, AtlasPoint uv_top_left, AtlasPoint uv_bottom_right, stdx::Color color)
    {
        vertex[0] = Vertex { top_left, uv_top_left, color };
        vertex[1] = Vertex { { bottom_right.x, top_left.y }, { uv_bottom_right.x, uv_top_left.y }, color };
        vertex[2] = Vertex { { top_left.x, bottom_right.y }, { uv_top_left.x, uv_bottom_right.y }, color };
        vertex[3] = Vertex { bottom_right, uv_bottom_right, color };
        index[0] = base;
        index[1] = base + 1;
        index[2] = base + 2;
        index[3] = base + 2;
        index[4] = base + 1;
        index[5] = base + 3;
    }
    void add_triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    uint32_t add_vertex(Vec2 position, stdx::Color color)
    {
        vertices.push_back(Vertex { position, AtlasPoint {}, color });
        return static_cast<uint32_t>(vertices.size() - 1);
    }
};

}
