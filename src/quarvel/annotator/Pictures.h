#pragma once

#include "platform/RgbaImage.h"
#include "quarvel/annotator/Painter.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarvel::annotator {

// Where pictures become textures: the window's OpenGL textures, or a fake in tests.
class TextureStore {
public:
    virtual ~TextureStore() = default;
    // Nothing when the texture cannot be made.
    virtual std::optional<TextureRef> upload(platform::RgbaImage const&) = 0;
    virtual void release(TextureHandle) = 0;
    // The largest width or height a texture may have.
    virtual uint32_t max_texture_side() const = 0;
};

struct PictureLimits {
    // Encoded bytes and decoded pixels above these are not decoded.
    uint64_t max_bytes { 64u << 20 };
    uint64_t max_pixels { 1u << 25 };
    // A texture not painted for this many frames is released.
    uint64_t idle_frames { 600 };
};

// Decodes a picture (any format stb_image reads) within the limits and scales it down, aspect
// kept, so that neither side exceeds `max_side`.
stdx::ErrorOr<platform::RgbaImage> decode_picture(std::string_view bytes, PictureLimits const&, uint32_t max_side);

// The image scaled down, aspect kept, so that neither side exceeds `max_side`; as it is when it
// fits or `max_side` is 0.
stdx::ErrorOr<platform::RgbaImage> fit_within_side(platform::RgbaImage, uint32_t max_side);

// The textures of the pictures the pages show, decoded once: keyed by the picture's URI and a
// hash of its bytes, so that two documents with the same picture share a texture and a changed
// picture under the same URI is decoded anew. A picture that cannot be decoded is remembered
// as such and painted as a placeholder, without decoding it again each frame.
class Pictures {
public:
    explicit Pictures(TextureStore&, PictureLimits = {});
    ~Pictures();
    Pictures(Pictures const&) = delete;
    Pictures& operator=(Pictures const&) = delete;

    // The texture of a picture; nothing for a placeholder. The bytes are hashed only the
    // first time a buffer is seen.
    std::optional<TextureRef> texture(std::string_view uri, std::shared_ptr<std::string const> const& bytes);
    // Advances the frame count and releases textures left unpainted for too long.
    void end_frame();

    size_t decode_count() const { return m_decodes; }
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::optional<TextureRef> texture;
        uint64_t last_used { 0 };
    };
    struct Seen {
        std::weak_ptr<std::string const> bytes;
        std::string key;
    };

    TextureStore& m_store;
    PictureLimits m_limits;
    std::unordered_map<std::string, Entry> m_entries;
    // Buffers already hashed, by address; the weak pointer tells a reused address apart.
    std::unordered_map<void const*, Seen> m_seen;
    uint64_t m_frame { 0 };
    size_t m_decodes { 0 };
};

}
