#include "rendering/EditApplier.h"

#include "rendering/CanvasSink.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"

namespace quarvel::rendering {

EditOutcome EditApplier::apply(LayoutContext& context, DocumentLayout& layout, EditSummary summary, CanvasSink& canvas, float, uint16_t)
{
    if (context.fonts_changed) {
        layout.edit_summary = std::move(summary);
        return EditOutcome::Deferred;
    }
    // Until blocks can be restyled, reframed and reshaped one by one, an edit rebuilds every
    // stage.
    layout.package.clear_stages();
    canvas.clear_pages();
    return EditOutcome::Applied;
}

}
