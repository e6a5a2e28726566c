#pragma once

#include "docx/core/OrderedContainer.h"

#include <cstdint>

namespace quarvel::docx {

struct WpDocPr;
struct WpEffectExtent;
struct WpExtent;

// A frame's size in EMU.
struct EmuSize {
    uint64_t cx { 0 };
    uint64_t cy { 0 };
    bool operator==(EmuSize const&) const = default;
};

// What the inline and the floating drawing frame (wp:inline, wp:anchor) share: every
// attribute and every child kept in order, the typed children found by kind (the last one
// when a file repeats it), written in the schema's order.
struct DrawingFrame : OrderedContainer {
    WpExtent const* extent() const;
    WpEffectExtent const* effect_extent() const;
    WpDocPr const* doc_pr() const;
    // The a:graphic that holds the picture or shape.
    Element const* graphic() const;

    // The size the layout gives the frame; 0 by 0 without an extent.
    EmuSize extent_emu() const;
    // Sets the size, adding an extent when the frame has none.
    void set_extent(uint64_t cx, uint64_t cy);
};

}
