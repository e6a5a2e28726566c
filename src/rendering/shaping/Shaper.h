#pragma once

#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/ShapedSection.h"

#include <cstddef>

namespace quarvel::rendering {

struct FontSetSlot;

// Lays out the text of framed sections with the font set of the frame's density.
class Shaper {
public:
    Shaper(FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks);

    ShapedSection shape_section(FramedSection const& section, size_t section_index);

private:
    FontSetSlot& m_slot;
    float m_pixels_per_point;
    bool m_show_formatting_marks;
};

}
