#include "platform/Texture.h"

#include <GLFW/glfw3.h>
#include <utility>

namespace quarvel::platform {

unsigned bind_new_texture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

Texture Texture::upload(RgbaImage const& image)
{
    Texture texture;
    if (image.is_empty())
        return texture;
    GLuint name = bind_new_texture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    texture.m_name = name;
    texture.m_width = image.width;
    texture.m_height = image.height;
    return texture;
}

Texture::~Texture()
{
    if (m_name != 0) {
        GLuint name = m_name;
        glDeleteTextures(1, &name);
    }
}

Texture::Texture(Texture&& other) noexcept
    : m_name(std::exchange(other.m_name, 0))
    , m_width(std::exchange(other.m_width, 0))
    , m_height(std::exchange(other.m_height, 0))
{
}

Texture& Texture::operator=(Texture&& other) noexcept
{
    if (this != &other) {
        Texture old(std::move(*this));
        m_name = std::exchange(other.m_name, 0);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
    }
    return *this;
}

void* Texture::release()
{
    void* id = toolkit_id();
    m_name = 0;
    m_width = 0;
    m_height = 0;
    return id;
}

void Texture::free(void* toolkit_id)
{
    GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(toolkit_id));
    if (name != 0)
        glDeleteTextures(1, &name);
}

}
