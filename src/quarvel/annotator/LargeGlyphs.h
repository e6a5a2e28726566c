#pragma once

#include "quarvel/annotator/Painter.h"
#include "rendering/MonotonicTime.h"
#include "rendering/text/LaidOutText.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quarvel::annotator {

// The textures of the glyphs shown larger than the glyph atlas holds them, each drawn at the
// size it is shown the first time it is painted: white, with the glyph's coverage as alpha,
// to be tinted with the text's colour. A glyph not painted for `idle` is released, by time:
// the owner calls `release_idle` when `next_release` comes, frames or none.
class LargeGlyphs {
public:
    static constexpr std::chrono::seconds default_idle { 20 };

    explicit LargeGlyphs(TextureStore&, std::chrono::steady_clock::duration idle = default_idle);
    ~LargeGlyphs();
    LargeGlyphs(LargeGlyphs const&) = delete;
    LargeGlyphs& operator=(LargeGlyphs const&) = delete;

    // Its texture and its place from the pen position on the baseline, in layout units;
    // nothing for a glyph without an image.
    struct Shown {
        TextureRef texture;
        float offset_x { 0 };
        float offset_y { 0 };
        float width { 0 };
        float height { 0 };
    };
    std::optional<Shown> glyph(rendering::LargeGlyph const&);
    // Glyphs painted from now on are painted at `now`, the frame's time.
    void begin_frame(rendering::MonotonicTime now) { m_frame_time = now; }
    // Releases the glyphs not painted since `idle` before `now`; never those of the last frame.
    void release_idle(rendering::MonotonicTime now);
    // When the next glyph not painted in the last frame is due to go; nothing when none is.
    std::optional<rendering::MonotonicTime> next_release() const;

    size_t size() const { return m_entries.size(); }
    size_t draw_count() const { return m_draws; }

private:
    struct Key {
        rendering::SizedFace const* face { nullptr };
        uint16_t glyph { 0 };
        uint8_t vertical_align { 0 };
        uint8_t capitals { 0 };
        bool operator==(Key const&) const = default;
    };
    struct KeyHash {
        size_t operator()(Key const& key) const;
    };
    struct Entry {
        // Keeps the face the key names alive.
        std::shared_ptr<rendering::SizedFace> face;
        std::optional<Shown> shown;
        rendering::MonotonicTime last_used {};
    };

    TextureStore& m_store;
    std::chrono::steady_clock::duration m_idle;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    rendering::MonotonicTime m_frame_time {};
    size_t m_draws { 0 };
};

}
