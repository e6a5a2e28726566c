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
    // Kept for the shaping the sections will need once they carry blocks.
    [[maybe_unused]] FontSetSlot& m_slot;
    [[maybe_unused]] float m_pixels_per_point;
    [[maybe_unused]] bool m_show_formatting_marks;
};

}
