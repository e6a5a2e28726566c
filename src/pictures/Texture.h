#pragma once

#include "platform/RgbaImage.h"

#include <cstdint>
#include <optional>

namespace quarvel::pictures {

// A texture the painter can sample: the toolkit's id (the atlas texture, or a picture's).
using TextureHandle = uint64_t;

// A texture and its size in texels.
struct TextureRef {
    TextureHandle id { 0 };
    uint32_t width { 0 };
    uint32_t height { 0 };

    bool operator==(TextureRef const&) const = default;
};

// Where pictures become textures: the window's OpenGL textures, or a fake in tests. Used on
// the window's thread only.
class TextureStore {
public:
    virtual ~TextureStore() = default;
    // Nothing when the texture cannot be made.
    virtual std::optional<TextureRef> upload(platform::RgbaImage const&) = 0;
    virtual void release(TextureHandle) = 0;
    // The largest width or height a texture may have.
    virtual uint32_t max_texture_side() const = 0;
};

}
