#pragma once

#include "rendering/Geometry.h"

#include <cstdint>

namespace quarvel::pdf {

// One glyph painted on a PDF page: its character and its box in page space (points, y down).
// The fields after the character are those of a laid-out character glyph.
struct PageGlyph {
    uint32_t character { 0 };
    rendering::Rect rect;
    // Opaque black, alpha in the top byte.
    uint32_t color { 0xFF000000 };
    uint8_t vertical_align { 0 };
    uint8_t style { 0 };
    bool underline { false };
    bool double_underline { false };
    bool strikethrough { false };
    bool double_strikethrough { false };
};

// Unicode White_Space.
bool is_white_space(uint32_t code_point);

}
