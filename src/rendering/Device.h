#pragma once

#include "rendering/Geometry.h"

#include <cstdint>
#include <string_view>

namespace quarvel::rendering {

struct AtlasImageDelta;
struct Mesh;

using TextureId = uint64_t;

// Where the layout engine's output is painted: textures for the glyph atlas and textured
// triangle meshes. The window's painter implements it; tests use TraceDevice.
class Device {
public:
    virtual ~Device() = default;

    // A texture named `name` made from an image (linear filtering, clamped to the edge, no
    // mipmaps); an empty image makes a 0 x 0 texture.
    virtual TextureId create_texture(std::string_view name, AtlasImageDelta const& image) = 0;
    // Replaces the whole texture (and its size) or the region the delta names.
    virtual void update_texture(TextureId texture, AtlasImageDelta const& delta) = 0;
    // Paints a mesh with `texture`, moved by `origin`.
    virtual void fill_mesh(Mesh const& mesh, TextureId texture, Vec2 origin) = 0;
};

}
