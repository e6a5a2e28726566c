#include "quarvel/application/GlDevice.h"

#include "rendering/fonts/GlyphAtlas.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace quarvel::app {

GlDevice::~GlDevice()
{
    for (auto const& [texture, size] : m_sizes) {
        GLuint name = GLuint(texture);
        glDeleteTextures(1, &name);
    }
}

rendering::TextureId GlDevice::create_texture(std::string_view, rendering::AtlasImageDelta const& image)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage in the red channel, read as white with that alpha.
    GLint swizzle[] = { GL_ONE, GL_ONE, GL_ONE, GL_RED };
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    m_sizes[name] = {};
    update_texture(name, image);
    return name;
}

void GlDevice::update_texture(rendering::TextureId texture, rendering::AtlasImageDelta const& delta)
{
    auto found = m_sizes.find(texture);
    if (found == m_sizes.end())
        return;
    if (size_t(delta.width) * size_t(delta.height) > delta.texels.size())
        return;
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (delta.whole) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GLsizei(delta.width), GLsizei(delta.height), 0, GL_RED, GL_UNSIGNED_BYTE, delta.texels.empty() ? nullptr : delta.texels.data());
        found->second = { delta.width, delta.height };
        return;
    }
    // A region outside the texture as it is cannot be written.
    if (uint64_t(delta.x) + delta.width > found->second.width || uint64_t(delta.y) + delta.height > found->second.height)
        return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(delta.x), GLint(delta.y), GLsizei(delta.width), GLsizei(delta.height), GL_RED, GL_UNSIGNED_BYTE, delta.texels.data());
}

void GlDevice::fill_mesh(rendering::Mesh const&, rendering::TextureId, rendering::Vec2)
{
}

std::optional<std::pair<uint32_t, uint32_t>> GlDevice::size_of(rendering::TextureId texture) const
{
    auto found = m_sizes.find(texture);
    if (found == m_sizes.end())
        return std::nullopt;
    return std::pair { found->second.width, found->second.height };
}

}
