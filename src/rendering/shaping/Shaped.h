#pragma once

#include "rendering/MonotonicTime.h"
#include "rendering/framing/Framed.h"
#include "rendering/shaping/ShapedSection.h"

#include <vector>

namespace quarvel::rendering {

// The framed document and one shaped section per framed section.
struct Shaped {
    Framed framed;
    std::vector<ShapedSection> sections;
    // When the stage was built or last patched; glyphs drawn into an atlas uploaded later are
    // shaped again.
    MonotonicTime shaped_at {};
};

}
