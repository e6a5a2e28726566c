#pragma once

#include "rendering/fonts/FontSetSlot.h"
#include "rendering/text/LaidOutText.h"
#include "rendering/text/RowPlacement.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace quarvel::rendering {

// Every input of one text layout, viewed where it lies.
struct TextLayoutInputs {
    std::string_view text;
    std::span<TextSection const> sections;
    float wrap_width { 0 };
    uint8_t formatting_marks { 0 };
    std::span<float const> tab_stops;
    Justification justification { Justification::Left };
};

// The laid-out texts of a font set slot, shared by every paragraph, page and document whose
// inputs are equal, within a frame and into the next one.
class TextCache {
public:
    // A 64-bit hash over every input; floats by their bit patterns with -0 read as +0 and every
    // NaN as one NaN.
    static uint64_t key(TextLayoutInputs const&);

    // The laid-out text of the inputs: the cached one when the entry under their key was laid
    // out from equal inputs, else a new layout (cached unless another text holds the key).
    // Holds the slot's mutex meanwhile.
    static std::shared_ptr<LaidOutText const> laid_out(FontSetSlot&, TextLayoutInputs const&);
};

}
