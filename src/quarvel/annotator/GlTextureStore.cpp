/*
 * Uploads pictures as OpenGL textures and keeps each under the id that drawing uses, until that
 * handle is released.
 */
#include "quarvel/annotator/GlTextureStore.h"

#include <GLFW/glfw3.h>

namespace quarvel::annotator {

std::optional<TextureRef> GlTextureStore::upload(platform::RgbaImage const& image)
{
    auto texture = platform::Texture::upload(image);
    if (texture.is_empty())
        return std::nullopt;
    TextureRef ref { reinterpret_cast<uintptr_t>(texture.toolkit_id()), static_cast<uint32_t>(texture.width()), static_cast<uint32_t>(texture.height()) };
    // `ref` is filled before this line because the move hands the texture over to the map.
    m_textures.emplace(ref.id, std::move(texture));
    return ref;
}

void GlTextureStore::release(TextureHandle handle)
{
    m_textures.erase(handle);
}

uint32_t GlTextureStore::max_texture_side() const
{
    // Zero means not asked yet; a failed query leaves `side` at zero and yields 1024.
    if (m_max_side == 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        // Every OpenGL 3.3 context takes at least 1024.
        m_max_side = side >= 1024 ? static_cast<uint32_t>(side) : 1024;
    }
    return m_max_side;
}

}
