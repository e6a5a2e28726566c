#pragma once

#include "rendering/fonts/FontBytes.h"
#include "rendering/text/FreeTypeLibrary.h"
#include "rendering/text/KerningTable.h"
#include "rendering/text/U64Map.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct FT_FaceRec_;
struct FT_CharMapRec_;

namespace quarvel::rendering {

// One face of a registered font, unscaled: its metrics in font units, its character map and
// its kerning pairs. Opened once per font and font set; shared by the sizes of that font.
class FontFace {
public:
    // Nothing when the data holds no such face, the parser rejects it, or its units per em lie
    // outside 16 to 16384.
    static std::shared_ptr<FontFace> open(std::shared_ptr<FreeTypeLibrary> library, std::shared_ptr<FontBytes const> bytes);
    ~FontFace();
    FontFace(FontFace const&) = delete;
    FontFace& operator=(FontFace const&) = delete;

    uint16_t units_per_em() const { return m_units_per_em; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; } // positive, below the baseline
    int line_gap() const { return m_line_gap; }
    int cap_height() const { return m_cap_height; }
    int x_height() const { return m_x_height; }

    // The glyph of a character through the best Unicode subtable; a face with a Windows symbol
    // subtable maps U+0000..U+00FF through U+F000..U+F0FF when the direct lookup fails. 0 when
    // the face lacks the character.
    uint16_t glyph_index(uint32_t ch) { return ch < 256 ? m_latin1[ch] : glyph_index_slow(ch); }
    // Horizontal advance in font units.
    uint16_t advance_units(uint16_t glyph);

    bool has_kerning() const { return !m_kerning.is_empty(); }
    int16_t kerning(uint16_t left, uint16_t right) const { return m_kerning.value(left, right); }
    // The kerning of two characters mapped through the character map; characters up to U+00FF
    // are read from a table made when the face is opened.
    int16_t char_kerning(uint32_t left, uint32_t right)
    {
        if ((left | right) < 256)
            return m_latin1_kerning[(left << 8) | right];
        return kerning(glyph_index(left), glyph_index(right));
    }

    std::shared_ptr<FontBytes const> const& bytes() const { return m_bytes; }
    std::shared_ptr<FreeTypeLibrary> const& library() const { return m_library; }

private:
    FontFace() = default;
    uint16_t lookup(FT_CharMapRec_* map, uint32_t ch);
    uint16_t glyph_index_slow(uint32_t ch);

    std::shared_ptr<FreeTypeLibrary> m_library;
    std::shared_ptr<FontBytes const> m_bytes;
    FT_FaceRec_* m_face { nullptr };
    FT_CharMapRec_* m_unicode_map { nullptr };
    FT_CharMapRec_* m_symbol_map { nullptr };
    std::mutex m_mutex;

    uint16_t m_units_per_em { 0 };
    int m_ascent { 0 };
    int m_descent { 0 };
    int m_line_gap { 0 };
    int m_cap_height { 0 };
    int m_x_height { 0 };
    KerningTable m_kerning;
    // Glyphs of U+0000 to U+00FF, looked up once; the others once each, when first asked for
    // (kerning asks for every pair of characters laid out).
    std::array<uint16_t, 256> m_latin1 {};
    U64Map<uint16_t> m_other_glyphs;
    // Kerning of every pair of those characters; empty without kerning.
    std::vector<int16_t> m_latin1_kerning;
};

}
