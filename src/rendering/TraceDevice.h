#pragma once

#include "rendering/Device.h"

#include <string>
#include <vector>

namespace quarvel::rendering {

// A device that writes one line of text per call, for tests.
class TraceDevice final : public Device {
public:
    TextureId create_texture(std::string_view name, AtlasImageDelta const& image) override;
    void update_texture(TextureId texture, AtlasImageDelta const& delta) override;
    void fill_mesh(Mesh const& mesh, TextureId texture, Vec2 origin) override;

    std::vector<std::string> const& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // Each mesh's solid quads (all four corners on the atlas's white texel), in painting order,
    // follow its line: "  solid (x0,y0)-(x1,y1) #rrggbbaa".
    void show_solid_quads(bool shown) { m_solid_quads = shown; }

private:
    std::vector<std::string> m_lines;
    bool m_solid_quads { false };
    TextureId m_next_texture { 1 };
};

}
