#pragma once

#include "rendering/Device.h"

#include <optional>
#include <unordered_map>
#include <utility>

namespace quarvel::app {

// The document glyph atlas in OpenGL: one coverage byte a texel, drawn as white with that
// alpha. The pages themselves are painted through the document view's painter, not through
// fill_mesh. Needs the window's OpenGL context; main thread only.
class GlDevice final : public rendering::Device {
public:
    GlDevice() = default;
    ~GlDevice() override;
    GlDevice(GlDevice const&) = delete;
    GlDevice& operator=(GlDevice const&) = delete;

    rendering::TextureId create_texture(std::string_view name, rendering::AtlasImageDelta const& image) override;
    void update_texture(rendering::TextureId texture, rendering::AtlasImageDelta const& delta) override;
    void fill_mesh(rendering::Mesh const& mesh, rendering::TextureId texture, rendering::Vec2 origin) override;

    // The size of a texture in texels; nothing for one this device did not make.
    std::optional<std::pair<uint32_t, uint32_t>> size_of(rendering::TextureId) const;

    // The toolkit's id of a texture.
    static void* toolkit_id(rendering::TextureId texture) { return reinterpret_cast<void*>(static_cast<uintptr_t>(texture)); }

private:
    struct Size {
        uint32_t width { 0 };
        uint32_t height { 0 };
    };
    std::unordered_map<rendering::TextureId, Size> m_sizes;
};

}
