#pragma once

#include "rendering/Geometry.h"
#include "rendering/tessellation/Mesh.h"

#include <cstdint>

namespace quarvel::rendering {

// The triangles of one row of text: highlights, glyph quads, decoration lines.
struct RowMesh {
    Mesh mesh;
    Rect mesh_bounds { Rect::empty() };
    uint32_t glyph_index_start { 0 };
    uint32_t glyph_vertex_start { 0 };
    uint32_t glyph_vertex_end { 0 };
};

}
