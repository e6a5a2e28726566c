#pragma once

#include "platform/RgbaImage.h"

#include <cstdint>

namespace quarvel::platform {

// A new texture, bound, filtered linearly with clamped edges and no mipmaps; 0 when none
// could be made. Needs the window's OpenGL context.
unsigned bind_new_texture();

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
