#pragma once

#include "quarvel/annotator/Painter.h"
#include "rendering/text/LaidOutText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quarvel::annotator {

// The textures of the glyphs shown larger than the glyph atlas holds them, each drawn at the
// size it is shown the first time it is painted: white, with the glyph's coverage as alpha,
// to be tinted with the text's colour. A glyph not painted for a while is released.
class LargeGlyphs {
public:
    explicit LargeGlyphs(TextureStore&, uint64_t idle_frames = 120);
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
    // Advances the frame count and releases the glyphs left unpainted too long.
    void end_frame();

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
        uint64_t last_used { 0 };
    };

    TextureStore& m_store;
    uint64_t m_idle_frames;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    uint64_t m_frame { 0 };
    size_t m_draws { 0 };
};

}
