#pragma once

#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"

#include <cstddef>

namespace quarvel::rendering {

class CanvasSink;
struct LayoutContext;

// A long document's first pages before the whole of it is laid out: the body's first blocks
// are laid out alone, and the layout and the canvas get the pages they fill (all but the last,
// which the rest of the body would go on filling). The caller lays the whole document out
// afterwards in a fresh layout, whose pages take their place.
class FirstPages {
public:
    enum class Outcome : uint8_t {
        // The canvas shows the first pages.
        Shown,
        // Not finished in this update (a font loaded); the next one goes on.
        Pending,
        // A document short enough to be laid out whole at once, or first blocks too large.
        NotUsed,
    };

    // Paragraphs of the first blocks laid out ahead: about three pages of text.
    static constexpr size_t paragraph_budget = 120;
    // Bodies of fewer top-level blocks are laid out whole at once.
    static constexpr size_t min_blocks = 200;

    // Under the document's write lock, like the whole update, on an empty `layout` (and on the
    // same one again while Pending).
    static Outcome update(LayoutContext&, DocumentLayout& layout, docx::Docx&, CanvasSink&, float zoom, float pixels_per_point);
    // How many of the body's first blocks are laid out ahead; 0 when none is.
    static size_t leading_blocks(docx::Docx const&);
};

}
