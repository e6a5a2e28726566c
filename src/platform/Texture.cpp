#include "platform/Texture.h"

#include <GLFW/glfw3.h>
#include <utility>

namespace quarvel::platform {

namespace {

// Past this many, every texture counts as changed.
constexpr size_t most_texture_changes = 4096;

struct TextureChanges {
    std::vector<TextureChange> changes;
    bool overflowed { false };
};

TextureChanges& texture_changes()
{
    static TextureChanges changes;
    return changes;
}

void note(TextureChange const& change)
{
    auto& noted = texture_changes();
    if (noted.overflowed)
        return;
    if (noted.changes.size() >= most_texture_changes) {
        noted.overflowed = true;
        noted.changes.clear();
        return;
    }
    noted.changes.push_back(change);
}

}

void note_texture_changed(unsigned name)
{
    note({ .texture = reinterpret_cast<void*>(uintptr_t(name)) });
}

void note_texels_changed(unsigned name, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t texture_width, uint32_t texture_height)
{
    if (texture_width == 0 || texture_height == 0) {
        note_texture_changed(name);
        return;
    }
    note({
        .texture = reinterpret_cast<void*>(uintptr_t(name)),
        .whole = false,
        .u0 = float(x) / float(texture_width),
        .v0 = float(y) / float(texture_height),
        .u1 = float(uint64_t(x) + width) / float(texture_width),
        .v1 = float(uint64_t(y) + height) / float(texture_height),
    });
}

std::vector<TextureChange> take_texture_changes()
{
    auto& noted = texture_changes();
    if (noted.overflowed) {
        noted.overflowed = false;
        // A null texture stands for all of them.
        return { TextureChange { .texture = nullptr } };
    }
    return std::exchange(noted.changes, {});
}

unsigned bind_new_texture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    note_texture_changed(name);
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
