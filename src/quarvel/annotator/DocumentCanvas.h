#pragma once

#include "quarvel/annotator/PagePainter.h"
#include "rendering/text/RunStyle.h"

#include <optional>

namespace quarvel::document {
struct OpenDocument;
}

namespace quarvel::rendering {
struct PaginatedPage;
}

namespace quarvel::annotator {

// Vertical space below every page.
inline constexpr float page_gap = 20;

namespace colors {
inline constexpr Color page_sheet { 255, 255, 255, 255 };
inline constexpr Color page_sheet_dark = rendering::dark_page_color;
inline constexpr Color page_outline { 160, 160, 160, 255 };
inline constexpr Color note_rule { 227, 61, 148, 255 };
inline constexpr Color debug_content { 240, 230, 140, 255 };
inline constexpr Color debug_region { 255, 0, 0, 255 };
}

// What the scroll area gives the canvas: where its content starts on screen (this moves with
// the scroll position), the visible clip rectangle, and the scroll position itself.
struct CanvasRegion {
    Vec2 cursor {};
    Rect clip {};
    Vec2 viewport_offset {};
};

// What the canvas asks of the scroll area.
struct CanvasPlacement {
    // The size the scroll content must have.
    Vec2 min_size {};
    // Whether pages were placed (the layout is paginated).
    bool placed { false };
};

// The pages part of a document canvas frame, under the document's write lock: aligns the
// editing canvas with the painted pages
// (one offset moved, whatever the page count), declares the content size and paints the
// visible pages (sheet, outline, header, body, note areas, footer). Ends with the view marked
// clean and the drawn zoom refreshed. A PDF shows its page images instead (place_pdf_pages,
// with the tessellator's page images); a locked document gets an empty canvas and no pages.
CanvasPlacement place_and_paint_pages(document::OpenDocument&, Tessellator&, Painter&, CanvasRegion const&);

// One page on its sheet at `screen`: the sheet and outline, then, clipped to the sheet, the
// header, body, lines between columns, note areas and footer.
void paint_page(Tessellator&, rendering::PaginatedPage const&, Rect const& screen, Painter&);

// Moves the editing canvas so that the top-left of its pages lies at `origin`; nothing when it
// lies there already. Costs the same for any number of pages.
void align_canvas(document::OpenDocument&, Vec2 origin);

// The union of the editing canvas's pages in screen coordinates; empty without pages.
Rect pages_area(document::OpenDocument const&);

}
