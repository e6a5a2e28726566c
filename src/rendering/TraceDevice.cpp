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
}

}
