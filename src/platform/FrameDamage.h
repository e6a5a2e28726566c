#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImDrawData;

namespace quarvel::platform {

// A rectangle of the frame in device pixels from its top-left corner, the far edges excluded.
struct DamageRect {
    int x0 { 0 };
    int y0 { 0 };
    int x1 { 0 };
    int y1 { 0 };

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool operator==(DamageRect const&) const = default;
};

// Part of a texture whose texels changed since the last frame, in texture coordinates (0 to 1);
// the whole texture when `whole`.
struct TextureChange {
    void* texture { nullptr };
    bool whole { true };
    float u0 { 0 };
    float v0 { 0 };
    float u1 { 1 };
    float v1 { 1 };
};

// Which parts of a frame differ from the frame before, so that only those are drawn again. The
// frame is cut into square tiles; each tile keeps a hash of the triangles that touch it, in the
// order they are drawn (their vertices, texture and clip rectangle). A tile whose hash changed,
// or that shows a changed part of a texture, is drawn again. The frame's clip rectangles must be
// whole device pixels (snap_clip_rects), so that a frame drawn in parts equals one drawn whole.
class FrameDamage {
public:
    static constexpr int tile_side = 32;
    // More rectangles than this are merged into fewer, larger ones.
    static constexpr size_t most_rects = 8;

    // The parts of `frame` to draw again, given the texture changes since the last frame: none
    // when nothing changed, the whole frame the first time, after a change of size or scale, with
    // a scale or corner that is not whole pixels, or with a draw callback (which cannot be read).
    std::vector<DamageRect> update(ImDrawData const& frame, std::vector<TextureChange> const& changes);
    // The next frame is drawn whole.
    void forget() { m_tiles.clear(); }

    // Rounds every clip rectangle of `frame` to whole device pixels.
    static void snap_clip_rects(ImDrawData& frame);
    // Whether `frame` can be drawn in parts: a whole-pixel scale and corner.
    static bool drawable_in_parts(ImDrawData const& frame);

private:
    int m_width { 0 };
    int m_height { 0 };
    uint64_t m_frame_key { 0 };
    std::vector<uint64_t> m_tiles;
};

}
