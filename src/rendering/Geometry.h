#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarvel::rendering {

inline constexpr float infinity = std::numeric_limits<float>::infinity();

struct Vec2 {
    float x { 0 };
    float y { 0 };

    bool operator==(Vec2 const&) const = default;
};

// (min x, min y, max x, max y) with y growing downwards.
struct Rect {
    float min_x { 0 };
    float min_y { 0 };
    float max_x { 0 };
    float max_y { 0 };

    // The neutral element of unions: (+inf, +inf, -inf, -inf).
    static constexpr Rect empty()
    {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return Rect { inf, inf, -inf, -inf };
    }

    bool is_empty() const { return !(min_x <= max_x) || !(min_y <= max_y); }
    bool is_finite() const { return std::isfinite(min_x) && std::isfinite(min_y) && std::isfinite(max_x) && std::isfinite(max_y); }
    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }

    // NaN coordinates leave the rectangle unchanged (a NaN second argument of std::min and
    // std::max gives the first).
    void add_point(Vec2 point)
    {
        min_x = std::min(min_x, point.x);
        min_y = std::min(min_y, point.y);
        max_x = std::max(max_x, point.x);
        max_y = std::max(max_y, point.y);
    }
    void unite(Rect const& other)
    {
        min_x = std::min(min_x, other.min_x);
        min_y = std::min(min_y, other.min_y);
        max_x = std::max(max_x, other.max_x);
        max_y = std::max(max_y, other.max_y);
    }

    bool operator==(Rect const&) const = default;
};

// `value`, or 0 when it is NaN or infinite.
inline float finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

}
