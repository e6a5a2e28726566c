#pragma once

#include "rendering/Geometry.h"

#include <cstdint>
#include <vector>

namespace quarvel::pdf {

// A rendered page: width x height RGBA pixels (sRGB, 8 bits a channel, every pixel opaque),
// rows from the top of the displayed page.
struct PageImage {
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::vector<uint8_t> pixels;

    bool operator==(PageImage const&) const = default;
};

// The scale and pixel size a page of a displayed size renders at: 1024 pixels wide (the scale
// at least 0.01), lowered so that no side exceeds `max_render_side` pixels, since the view
// cannot upload larger textures. The view maps the image onto the page rectangle in points, so
// a lowered scale changes only the sharpness.
struct RenderGeometry {
    float scale { 0 };
    uint32_t width { 0 };
    uint32_t height { 0 };
};

inline constexpr float render_width = 1024;
inline constexpr float max_render_side = 16384;

RenderGeometry render_geometry(rendering::Vec2 display_size);

}
