#pragma once

#include "quarvel/annotator/Painter.h"
#include "cursor/Cursor.h"
#include "rendering/MonotonicTime.h"
#include "rendering/typesetting/PageLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::document {
struct OpenDocument;
}

// The two canvas branches that show no laid-out pages of their own: a PDF as a column of page
// images with its text geometry lying on them, and a locked document as an empty canvas.
namespace quarvel::annotator {

namespace colors {
inline constexpr Color pdf_line_outline { 173, 216, 230, 255 };
inline constexpr Color pdf_glyph_outline { 255, 255, 255, 255 };
inline constexpr Color pdf_block_outline { 0, 100, 0, 255 };
}

// The textures of rendered PDF pages by document path and page index (the application's page
// texture store).
class PageImages {
public:
    virtual ~PageImages() = default;
    // The page's texture, marked as shown now; 0 while the page has none.
    virtual TextureHandle page_texture(std::string const& path, uint64_t page) = 0;
    // Keeps the page's texture, when it has one, as if shown now: a page near the view, whose
    // texture (made or to come) counts in the budget. `width` x `height`: its size in points.
    virtual void keep(std::string const& path, uint64_t page, float width, float height) = 0;
};

struct PdfFrame {
    // Where the first page's top-left corner goes on screen (moves with the scroll position).
    Vec2 origin {};
    Rect clip {};
    bool debug_outlines { false };
    // Without it no page shows an image.
    PageImages* images { nullptr };
};

// Places and paints the pages of an unlocked PDF at its zoom, each followed by a 20-point gap:
// the image of every visible page with a texture, its outline, and with debug outlines the
// rectangles of its text. Rebuilds `visible_pages`. A frame looks at the pages in view and
// near it only, found in the column's table of page tops (`place_pdf_column`): the text
// geometry of each of them is placed onto its page rectangle the first time both exist and
// follows zoom and position changes after that; scrolling moves the canvas's view only. A slot
// without its text layout keeps its space without outline or gap. Gives the content size.
Vec2 place_pdf_pages(document::OpenDocument&, Painter&, PdfFrame const&);

// Builds the column's table of page tops again when the zoom or the page counts changed since.
void place_pdf_column(document::OpenDocument&);
// Page `page`'s rectangle in the column (canvas coordinates), from the table as it stands.
Rect pdf_page_rect(document::OpenDocument const&, uint64_t page);
// The rectangle of the whole column in view coordinates; empty before the table is built.
Rect pdf_pages_area(document::OpenDocument const&);
// Places the text geometry of the page that holds the cursor where the column shows it, for a
// question about a page that may lie far from the view (where a match is, to scroll to it).
void place_pdf_page_of(document::OpenDocument&, cursor::Cursor const&);

// Appends text found later (recognised text, in page points from the page's top-left) to a
// page's text layout, onto the page where the canvas placed it; the items are rebuilt in the
// next frame. False for a page the canvas does not have.
bool add_page_text(document::OpenDocument&, uint64_t page, std::vector<rendering::LayoutBlock>, rendering::MonotonicTime now);

// The canvas of a locked document: no pages, built with no items, so that selection, search
// and the caret find nothing.
void empty_locked_canvas(document::OpenDocument&, rendering::MonotonicTime now);

}
