#pragma once

#include "rendering/Numbered.h"
#include "rendering/framing/FramedSection.h"

#include <vector>

namespace quarvel::rendering {

// The numbered document and one framed section per document section.
struct Framed {
    Numbered numbered;
    std::vector<FramedSection> sections;
    bool even_and_odd_headers { false };
};

}
