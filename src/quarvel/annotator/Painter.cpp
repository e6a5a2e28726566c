/*
 * Stateless geometry helpers with which painting skips what misses the clip and aligns text and
 * pictures to device pixels.
 */
#include "quarvel/annotator/Painter.h"

#include <algorithm>
#include <cmath>

namespace quarvel::annotator {

bool intersects(Rect const& a, Rect const& b)
{
    if (a.is_empty() || b.is_empty())
        return false;
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

Rect intersection(Rect const& a, Rect const& b)
{
    // Rectangles that lie apart give a minimum above its maximum on that axis; nothing is clamped.
    return Rect { std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x), std::min(a.max_y, b.max_y) };
}

Rect translated(Rect const& rect, Vec2 by)
{
    return Rect { rect.min_x + by.x, rect.min_y + by.y, rect.max_x + by.x, rect.max_y + by.y };
}

float snap_to_pixels(float value, float pixels_per_point)
{
    // Negated so that NaN, like zero, leaves before the division.
    if (!(pixels_per_point > 0))
        return value;
    // At 2 pixels a point, 1.3 scales to 2.6, rounds to 3 and returns 1.5.
    return std::round(value * pixels_per_point) / pixels_per_point;
}

}
