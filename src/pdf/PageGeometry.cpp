/*
 * Turns a page's raw rotation and boxes into the upright size it is shown at, with display_size
 * building on visible_box.
 */
#include "pdf/PageGeometry.h"

#include <algorithm>
#include <cmath>

namespace quarvel::pdf {

int normalised_rotation(int64_t rotate)
{
    int64_t turned = rotate % 360;
    // The remainder keeps the sign of its operand: -100 becomes 260, which snaps to 270.
    if (turned < 0)
        turned += 360;
    turned = 90 * ((turned + 45) / 90);
    // 350 rounds up to 360, which is the same as 0.
    return turned >= 360 ? 0 : static_cast<int>(turned);
}

PdfBox visible_box(PageBoxes const& page)
{
    PdfBox box;
    box.x0 = std::max(page.crop_box.x0, page.media_box.x0);
    box.y0 = std::max(page.crop_box.y0, page.media_box.y0);
    // Boxes that don't overlap collapse to zero width here, and display_size then falls back to
    // A4.
    box.x1 = std::max(box.x0, std::min(page.crop_box.x1, page.media_box.x1));
    box.y1 = std::max(box.y0, std::min(page.crop_box.y1, page.media_box.y1));
    return box;
}

rendering::Vec2 display_size(PageBoxes const& page)
{
    PdfBox box = visible_box(page);
    auto width = static_cast<float>(box.x1 - box.x0);
    auto height = static_cast<float>(box.y1 - box.y0);
    constexpr float tiny = 1.0f / 4096;
    rendering::Vec2 size;
    // A NaN side fails "greater than tiny" and so gives A4 as well.
    if (!(std::fabs(width) > tiny) || !(std::fabs(height) > tiny))
        size = { a4_width, a4_height };
    else
        size = { std::max(width, 1.0f), std::max(height, 1.0f) };
    // Swapped last, so the A4 fallback is turned too.
    if (page.rotation == 90 || page.rotation == 270)
        std::swap(size.x, size.y);
    return size;
}

}
