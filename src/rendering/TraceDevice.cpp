/*
 * Turns texture and mesh calls into lines of text kept in call order, and draws nothing. Texture
 * lines give the id and the image's size and place, not its pixels; mesh lines give the texture,
 * origin and counts. With solid quads switched on, a mesh's line is followed by an indented line
 * for each quad whose four corners share the default atlas point.
 */
#include "rendering/TraceDevice.h"

#include "rendering/fonts/GlyphAtlas.h"
#include "rendering/tessellation/Mesh.h"

#include <cstdio>

namespace quarvel::rendering {

namespace {

std::string describe(AtlasImageDelta const& delta)
{
    char buffer[96];
    if (delta.whole)
        std::snprintf(buffer, sizeof buffer, "whole %ux%u", delta.width, delta.height);
    else
        std::snprintf(buffer, sizeof buffer, "region %u,%u %ux%u", delta.x, delta.y, delta.width, delta.height);
    return buffer;
}

}

TextureId TraceDevice::create_texture(std::string_view name, AtlasImageDelta const& image)
{
    // Ids count up from 1 and clearing the lines does not restart them, so an id names one texture
    // for the device's whole life.
    TextureId id = m_next_texture++;
    std::string line = "create_texture ";
    line.append(std::to_string(id)).append(" ").append(name).append(" ").append(describe(image));
    m_lines.push_back(std::move(line));
    return id;
}

void TraceDevice::update_texture(TextureId texture, AtlasImageDelta const& delta)
{
    std::string line = "update_texture ";
    line.append(std::to_string(texture)).append(" ").append(describe(delta));
    m_lines.push_back(std::move(line));
}

void TraceDevice::fill_mesh(Mesh const& mesh, TextureId texture, Vec2 origin)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "fill_mesh texture %llu at %g,%g vertices %zu indices %zu", static_cast<unsigned long long>(texture), double(origin.x), double(origin.y), mesh.vertices.size(), mesh.indices.size());
    m_lines.push_back(buffer);
    if (!m_solid_quads)
        return;
    // Quads are six indices over four vertices, written top-left, top-right, bottom-left,
    // bottom-right.
    for (size_t i = 0; i + 6 <= mesh.indices.size(); i += 6) {
        uint32_t const first = mesh.indices[i];
        // The corners must be consecutive vertices: a group starting at vertex 4 passes only if
        // vertex 7 exists and the sixth index is 7. Other groups are passed over.
        if (first + 3 >= mesh.vertices.size() || mesh.indices[i + 5] != first + 3)
            continue;
        bool solid = true;
        for (uint32_t k = 0; k < 4; ++k)
            solid = solid && mesh.vertices[first + k].uv == AtlasPoint {};
        if (!solid)
            continue;
        Vertex const& top_left = mesh.vertices[first];
        Vertex const& bottom_right = mesh.vertices[first + 3];
        // The first corner's colour stands for the whole quad; the others are not compared.
        stdx::Color const c = top_left.color;
        std::snprintf(buffer, sizeof buffer, "  solid (%g,%g)-(%g,%g) #%02x%02x%02x%02x", double(top_left.position.x), double(top_left.position.y),
            double(bottom_right.position.x), double(bottom_right.position.y), c.r, c.g, c.b, c.a);
        m_lines.push_back(buffer);
    }
}

}
