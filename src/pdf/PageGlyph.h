#pragma once

#include "rendering/Geometry.h"

#include <cstdint>

namespace quarvel::pdf {

// One glyph painted on a PDF page: its character and its box in page space (points, y down).
// The fields after the character up to the pen are those of a laid-out character glyph.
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

    // The pen, in page space: the glyph's origin on its baseline and the advance the font
    // gives it (without character or word spacing), the font size along the upright of the
    // text, the font's ascent and descent in ems, and the text's direction in quarter turns
    // clockwise from left-to-right (a vertical font's lines turn once more). Recognised text
    // has no pen (`has_pen` false): its box stands in for it.
    rendering::Vec2 origin {};
    rendering::Vec2 advance {};
    float font_size { 0 };
    float ascent { 0.95f };
    float descent { -0.35f };
    // The font among the page's fonts, in the order they were first used.
    uint16_t font { 0 };
    uint8_t rotation { 0 };
    bool vertical { false };
    bool has_pen { false };
    // A later character of the glyph drawn before (a ligature's, or text spelled out for the
    // glyphs of a span): it goes on the same word, however little of the box it has.
    bool continues { false };
};

// Unicode White_Space.
bool is_white_space(uint32_t code_point);

}
