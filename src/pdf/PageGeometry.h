#pragma once

#include "rendering/Geometry.h"

#include <cstdint>

// The boxes of a PDF page and the size it is displayed at.
namespace quarvel::pdf {

// A box in PDF user space (y up), corners normalised: x0 <= x1, y0 <= y1.
struct PdfBox {
    double x0 { 0 };
    double y0 { 0 };
    double x1 { 0 };
    double y1 { 0 };

    bool operator==(PdfBox const&) const = default;
};

// What page size, text and rendering read of a page.
struct PageBoxes {
    PdfBox media_box;
    PdfBox crop_box;
    // 0, 90, 180 or 270, clockwise.
    int rotation { 0 };

    bool operator==(PageBoxes const&) const = default;
};

// A4 in points, the size of a page whose visible box has no area.
inline constexpr float a4_width = 595.2756f;
inline constexpr float a4_height = 841.8898f;

// Snaps a page's /Rotate value to 0, 90, 180 or 270 (the nearest quarter turn).
int normalised_rotation(int64_t rotate);

// The crop box intersected with the media box; a negative extent becomes 0.
PdfBox visible_box(PageBoxes const&);

// The page's displayed size in points: the visible box, A4 when a side is at most 2^-12, each
// side at least 1, width and height swapped for quarter turns.
rendering::Vec2 display_size(PageBoxes const&);

}
