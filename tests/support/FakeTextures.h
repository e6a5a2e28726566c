/*
 * Stands in for a texture store without a graphics device: it counts uploads and releases,
 * remembers the last size, and keeps live handles in a set, so a test can tell whether what was
 * uploaded was released. A helper makes PNG bytes to feed it.
 */
#pragma once

#include "pictures/Texture.h"
#include "platform/RgbaImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quarvel::test {

// Textures counted, never made: ids from 101 on, the ones alive kept.
class FakeTextures final : public pictures::TextureStore {
public:
    explicit FakeTextures(uint32_t max_side = 4096)
        : m_max_side(max_side)
    {
    }
    std::optional<pictures::TextureRef> upload(platform::RgbaImage const& image) override
    {
        ++uploads;
        last_width = image.width;
        last_height = image.height;
        // The counter has already risen, so the first handle is 101; a released one is not given
        // out again.
        alive.insert(100 + uploads);
        return pictures::TextureRef { 100 + uploads, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height) };
    }
    void release(pictures::TextureHandle texture) override
    {
        // Counts even a handle that is not alive, which the set's erase ignores.
        ++releases;
        alive.erase(texture);
    }
    uint32_t max_texture_side() const override { return m_max_side; }

    uint64_t uploads { 0 };
    uint64_t releases { 0 };
    int last_width { 0 };
    int last_height { 0 };
    std::set<pictures::TextureHandle> alive;

private:
    uint32_t m_max_side;
};

// A PNG of a solid colour.
inline std::shared_ptr<std::string const> png_bytes(int width, int height)
{
    platform::RgbaImage image;
    image.width = width;
    image.height = height;
    // Four bytes a pixel, so 2 by 3 takes 24; the fourth channel is 200 too.
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    return std::make_shared<std::string const>(image.encode_png());
}

}
