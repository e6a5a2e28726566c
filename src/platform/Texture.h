#pragma once

#include "platform/FrameDamage.h"
#include "platform/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace quarvel::platform {

// A new texture, bound, filtered linearly with clamped edges and no mipmaps; 0 when none
// could be made. Needs the window's OpenGL context.
unsigned bind_new_texture();

// What changed in the textures since the window last drew a frame, for the parts of the frame
// it draws again: a texture made or written whole, or texels of one. Main thread only.
void note_texture_changed(unsigned name);
void note_texels_changed(unsigned name, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t texture_width, uint32_t texture_height);
std::vector<TextureChange> take_texture_changes();

// An image in the GPU for the toolkit to draw (linear filtering, clamped edges, no mipmaps).
// Needs the window's OpenGL context; main thread only.
class Texture {
public:
    static Texture upload(RgbaImage const&);

    Texture() = default;
    ~Texture();
    Texture(Texture&&) noexcept;
    Texture& operator=(Texture&&) noexcept;
    Texture(Texture const&) = delete;
    Texture& operator=(Texture const&) = delete;

    bool is_empty() const { return m_name == 0; }
    // Hands the texture over by its toolkit id, which free() takes back.
    void* release();
    static void free(void* toolkit_id);
    // The toolkit's texture id.
    void* toolkit_id() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_name)); }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    unsigned m_name { 0 };
    int m_width { 0 };
    int m_height { 0 };
};

}
