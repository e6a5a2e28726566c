#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::rendering {

// A part of the atlas image for the texture: the whole image (after it grew), or the changed
// rectangle. One byte a texel: v stands for the premultiplied white (v, v, v, v).
struct AtlasImageDelta {
    bool whole { false };
    uint32_t x { 0 };
    uint32_t y { 0 };
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::vector<uint8_t> texels; // width * height, row by row
};

// The texture atlas of glyph images. Images are placed on shelves from left to right with one
// free texel between them and between shelves; the height doubles when a shelf needs it, up to
// the width. Texel (0, 0) is opaque white, for solid quads.
class GlyphAtlas {
public:
    struct Position {
        uint32_t x { 0 };
        uint32_t y { 0 };
        bool operator==(Position const&) const = default;
    };

    GlyphAtlas(uint32_t width, uint32_t height);

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    // The tallest the atlas may grow.
    uint32_t max_height() const { return m_width; }

    // Room for a w x h image; nothing when it is wider than the atlas or taller than it can
    // grow. When the atlas is full it starts again a third of the way down, overwriting, and
    // reports that it overflowed.
    std::optional<Position> allocate(uint32_t w, uint32_t h);

    uint8_t texel(uint32_t x, uint32_t y) const { return m_texels[size_t(y) * m_width + x]; }
    void set_texel(uint32_t x, uint32_t y, uint8_t value) { m_texels[size_t(y) * m_width + x] = value; }
    std::span<uint8_t const> texels() const { return m_texels; }

    bool overflowed() const { return m_overflowed; }
    // Tells this atlas from every other made in the process (a font set made again has a new one).
    uint64_t serial() const { return m_serial; }
    // Used height, the current shelf included, over the larger of width and height; 1 after an
    // overflow.
    float fill_ratio() const;

    // The region changed since the last call, then forgotten; nothing when nothing changed.
    std::optional<AtlasImageDelta> take_changed_region();
    // The whole image.
    AtlasImageDelta whole_image() const;

private:
    void grow_to(uint32_t required_height);
    void mark_changed(uint32_t x, uint32_t y, uint32_t w, uint32_t h);

    uint32_t m_width;
    uint32_t m_height;
    std::vector<uint8_t> m_texels;
    uint32_t m_cursor_x { 0 };
    uint32_t m_cursor_y { 0 };
    uint32_t m_shelf_height { 0 };
    bool m_overflowed { false };
    uint64_t m_serial { 0 };

    bool m_whole_changed { true };
    bool m_region_changed { false };
    uint32_t m_changed_min_x { 0 };
    uint32_t m_changed_min_y { 0 };
    uint32_t m_changed_max_x { 0 };
    uint32_t m_changed_max_y { 0 };
};

}
