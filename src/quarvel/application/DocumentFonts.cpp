#include "quarvel/application/DocumentFonts.h"

#include "quarvel/Application.h"
#include "quarvel/FrameHost.h"
#include "rendering/fonts/FontSet.h"

namespace quarvel::app {

void begin_document_fonts(rendering::LayoutContext& context, float pixels_per_point, size_t max_texture_side)
{
    rendering::FontSet::prepare_frame(context, pixels_per_point, max_texture_side);
}

void finish_document_fonts(Application& application, FrameHost& host)
{
    auto& context = application.layout_context;
    // The faces of documents that closed go; the font sets keep every other face, so that
    // documents laid out before (shown or not) keep their shaped texts.
    context.release_unowned_fonts();
    if (context.fonts_changed) {
        if (!application.frame_state.discarded_pass) {
            host.discard_frame(new_font_reason);
            application.frame_state.discarded_pass = true;
        } else {
            application.frame_state.discarded_pass = false;
        }
    } else {
        application.frame_state.discarded_pass = false;
    }
    if (!context.font_sets.empty())
        rendering::FontSet::upload_atlas(context, rendering::font_set_key(rendering::sanitize_pixels_per_point(application.frame_state.pixels_per_point)), host.device());
}

}
