#pragma once

#include "rendering/EditSummary.h"

#include <cstdint>

namespace quarvel::rendering {

class CanvasSink;
struct DocumentLayout;
struct LayoutContext;

enum class EditOutcome : uint8_t {
    Applied,
    // Fonts changed this frame: the summary is back in the layout, the update stops.
    Deferred,
};

// Applies a pending edit summary to the stages of a package and leaves it at Shaped at most,
// with the canvas's pages released.
class EditApplier {
public:
    static EditOutcome apply(LayoutContext& context, DocumentLayout& layout, EditSummary summary, CanvasSink& canvas, float twips_per_unit, uint16_t font_set_key);
};

}
