#pragma once

#include "platform/FrameDamage.h"
#include "rendering/Device.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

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

    // A new RGBA texture into which the draw list is painted by paint_textures; 0 when the
    // context cannot paint into textures.
    void* paint_into_texture(ImDrawList const&, uint32_t width, uint32_t height, float pixels_per_point);
    // Paints the draw list again into a texture that paint_into_texture made, in `parts` only
    // (device pixels from its top-left corner), with paint_textures; false for a texture it did
    // not make.
    // A texture of paint_into_texture's is freed.
    void forget_painted(void* texture) { m_painted.erase(uint32_t(reinterpret_cast<uintptr_t>(texture))); }
    bool repaint_texture(void* texture, ImDrawList const&, uint32_t width, uint32_t height, float pixels_per_point, std::vector<platform::DamageRect> const& parts);
    // Paints the draw lists given since the last call into their textures; before the frame
    // that draws them is rendered (the glyph atlas is up to date by then).
    void paint_textures();

    // The toolkit's id of a texture.
    static void* toolkit_id(rendering::TextureId texture) { return reinterpret_cast<void*>(static_cast<uintptr_t>(texture)); }

private:
    struct Size {
        uint32_t width { 0 };
        uint32_t height { 0 };
    };
    std::unordered_map<rendering::TextureId, Size> m_sizes;
    struct Painting {
        std::unique_ptr<ImDrawList> list;
        uint32_t texture { 0 };
        uint32_t width { 0 };
        uint32_t height { 0 };
        float pixels_per_point { 1 };
        // Empty: the whole texture.
        std::vector<platform::DamageRect> parts;
    };
    // The list made upside down for painting into a texture.
    static std::unique_ptr<ImDrawList> turned(ImDrawList const&, uint32_t height, float pixels_per_point);
    std::vector<Painting> m_paintings;
    // The textures paint_into_texture made, till freed.
    std::unordered_map<uint32_t, Size> m_painted;
    uint32_t m_framebuffer { 0 };
    bool m_framebuffer_failed { false };
};

}
