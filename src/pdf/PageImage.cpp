/*
 * Fits a page to the target width, lowers the scale if a side is too long, then floors to whole
 * pixels.
 */
#include "pdf/PageImage.h"

#include <algorithm>
#include <cmath>

namespace quarvel::pdf {

namespace {

uint32_t pixel_count(float points, float scale)
{
    float pixels = std::floor(points * scale);
    if (!(pixels > 0))
        return 0;
    return static_cast<uint32_t>(std::min(pixels, max_render_side));
}

}

RenderGeometry render_geometry(rendering::Vec2 size)
{
    float scale = render_width / size.x;
    if (!(scale >= 0.01f))
        scale = 0.01f;
    if (size.x * scale > max_render_side)
        scale = max_render_side / size.x;
    // A 100 by 5000 page starts at scale 10.24, 51200 pixels high, and drops to 3.2768.
    if (size.y * scale > max_render_side)
        scale = max_render_side / size.y;
    return { scale, pixel_count(size.x, scale), pixel_count(size.y, scale) };
}

}
