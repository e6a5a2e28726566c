#pragma once

#include "rendering/Numbered.h"
#include "rendering/framing/FramedSection.h"

#include <vector>

namespace quarvel::rendering {

struct FontRegistry;

// The framed sections of a numbered document and the even-and-odd-headers setting.
struct FramedDocument {
    std::vector<FramedSection> sections;
    bool even_and_odd_headers { false };
};

// Builds the framed stage: horizontal geometry and formatted text segments of every block.
class Framer {
public:
    static FramedDocument frame(Numbered const& numbered, FontRegistry& font_registry, bool show_formatting_marks, float twips_per_unit);
};

}
