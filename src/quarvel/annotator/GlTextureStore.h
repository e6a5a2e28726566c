#pragma once

#include "platform/Texture.h"
#include "quarvel/annotator/Pictures.h"

#include <unordered_map>

namespace quarvel::annotator {

// Picture textures in the window's OpenGL context (main thread, context current).
class GlTextureStore final : public TextureStore {
public:
    std::optional<TextureRef> upload(platform::RgbaImage const&) override;
    void release(TextureHandle) override;
    // The context's largest texture side, asked once.
    uint32_t max_texture_side() const override;

private:
    std::unordered_map<TextureHandle, platform::Texture> m_textures;
    mutable uint32_t m_max_side { 0 };
};

}
