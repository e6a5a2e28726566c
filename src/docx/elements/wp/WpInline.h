#pragma once

#include "docx/elements/wp/DrawingFrame.h"

namespace quarvel::docx {

// A drawing frame that stands in the line of text (wp:inline).
struct WpInline final : OrderedKind<WpInline, DrawingFrame> {
    // A frame of that size holding `graphic` (an a:graphic), as an import builds it.
    static WpInline make(uint64_t cx, uint64_t cy, Element graphic);
};

}
