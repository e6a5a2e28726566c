#pragma once

#include "rendering/text/GlyphEntry.h"
#include "rendering/text/GlyphKey.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/U64Map.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace quarvel::rendering {

// A font family at one size: its sized faces in fallback order, the glyph that stands in for
// characters no face has, and the cache of every glyph looked up (misses included).
class SizedFamily {
public:
    struct FaceGlyph {
        uint32_t face_index { 0 };
        GlyphEntry entry;
    };

    struct Glyph {
        SizedFace* face { nullptr }; // nothing for a family without faces
        GlyphEntry entry;
    };

    // `marks` draws the line-break mark shown with the formatting marks (the interface's icon
    // font), whatever the family's faces hold at its code point.
    explicit SizedFamily(std::vector<std::shared_ptr<SizedFace>> faces, std::shared_ptr<SizedFace> marks = nullptr);
    SizedFamily(SizedFamily const&) = delete;
    SizedFamily& operator=(SizedFamily const&) = delete;

    // The glyph of the first face that has it, else the replacement.
    Glyph glyph(GlyphKey key);

    // The first face's answer, stored in the cache; nothing (and nothing stored) when no face
    // has the glyph.
    std::optional<FaceGlyph> find_glyph(GlyphKey key);
    void store_glyph(GlyphKey key, FaceGlyph glyph);

    // The replacement used for a key's vertical alignment (U+25FB, else "?").
    FaceGlyph const& replacement(uint8_t vertical_align) const { return m_replacements[vertical_align < 3 ? vertical_align : 0]; }

    // The family's faces in fallback order, then the marks face when there is one.
    std::vector<std::shared_ptr<SizedFace>> const& faces() const { return m_faces; }

    // Unique in the process, never reused.
    uint64_t id() const { return m_id; }
    float row_height() const { return m_row_height; }
    // The first face's ascent, else the row height.
    float ascent() const { return m_faces.empty() ? m_row_height : m_faces.front()->ascent_in_points(); }

private:
    uint64_t m_id;
    // The family's faces, then the marks face when there is one (looked up for marks only).
    std::vector<std::shared_ptr<SizedFace>> m_faces;
    size_t m_text_faces { 0 };
    std::array<FaceGlyph, 3> m_replacements {};
    float m_row_height { 0 };

    std::shared_mutex m_cache_mutex;
    U64Map<FaceGlyph> m_cache;
};

}
