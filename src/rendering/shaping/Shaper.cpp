#include "rendering/shaping/Shaper.h"

namespace quarvel::rendering {

Shaper::Shaper(FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks)
    : m_slot(slot)
    , m_pixels_per_point(pixels_per_point)
    , m_show_formatting_marks(show_formatting_marks)
{
}

ShapedSection Shaper::shape_section(FramedSection const&, size_t)
{
    // Framed sections carry no blocks yet; each gives an empty shaped section.
    return {};
}

}
