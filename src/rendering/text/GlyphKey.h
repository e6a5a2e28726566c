#pragma once

#include <cstdint>

namespace quarvel::rendering {

// What a glyph is looked up by: the character and the style bytes that change its image.
struct GlyphKey {
    uint32_t ch { 0 };
    uint8_t small_caps { 0 };       // non-zero: synthesised small capitals
    uint8_t formatting_marks { 0 }; // bit 0: formatting marks shown
    uint8_t vertical_align { 0 };   // 0 baseline, 1 superscript, 2 subscript

    uint64_t packed() const
    {
        return uint64_t(ch) | (uint64_t(small_caps) << 32) | (uint64_t(formatting_marks) << 40) | (uint64_t(vertical_align) << 48);
    }

    bool marks_shown() const { return (formatting_marks & 1) != 0; }

    bool operator==(GlyphKey const&) const = default;
};

}
