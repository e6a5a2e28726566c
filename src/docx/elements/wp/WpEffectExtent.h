#pragma once

#include "docx/core/OrderedContainer.h"

#include <cstdint>

namespace quarvel::docx {

// How far a frame's effects (shadow, glow) reach past its extent on each side
// (wp:effectExtent), in EMU, signed. Every attribute is kept as written, and whatever a file
// nests in it is kept too.
struct WpEffectExtent final : OrderedKind<WpEffectExtent> {
    // The sides l, t, r and b; 0 when absent or not a coordinate.
    int64_t left() const;
    int64_t top() const;
    int64_t right() const;
    int64_t bottom() const;
};

}
