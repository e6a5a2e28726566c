#pragma once

#include "pictures/Texture.h"
#include "rendering/Geometry.h"
#include "rendering/tessellation/Mesh.h"
#include "stdx/Color.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel::rendering {
struct RowMesh;
}

// Where the document view paints: rectangles, lines, text meshes and pictures in screen
// points. The window paints through the toolkit's draw lists (DrawListPainter); tests read a
// trace (TracePainter).
namespace quarvel::annotator {

using rendering::Rect;
using rendering::Vec2;
using stdx::Color;

using pictures::TextureHandle;
using pictures::TextureRef;
using pictures::TextureStore;

class Painter {
public:
    virtual ~Painter() = default;

    // The rectangle shapes are cut to.
    virtual Rect clip_rect() const = 0;
    // Narrows the clip rectangle to its intersection with `rect` until the matching pop_clip.
    virtual void push_clip(Rect rect) = 0;
    virtual void pop_clip() = 0;

    // Rectangles have a corner radius of 1; an outline's stroke lies outside the rectangle.
    virtual void fill_rect(Rect rect, Color fill) = 0;
    virtual void outline_rect(Rect rect, float width, Color stroke) = 0;
    virtual void line(Vec2 from, Vec2 to, float width, Color color) = 0;
    // The rows' triangles as one shape on `texture`: positions moved by `offset`, texture
    // coordinates (texels) multiplied by `uv_scale`, each row's indices shifted past the
    // vertices of the rows before it. Rows without triangles add nothing.
    virtual void text_mesh(std::span<rendering::RowMesh const> rows, Vec2 offset, Vec2 uv_scale, TextureHandle texture) = 0;
    // A picture's whole texture stretched over `rect`, its colours multiplied by `tint`.
    virtual void image(Rect rect, TextureHandle texture, Color tint = Color { 255, 255, 255, 255 }) = 0;
    // A short text of the interface's font centred in `rect` (a placeholder's word); nothing
    // where it does not fit.
    virtual void label(Rect rect, std::string_view text, Color color) = 0;
};

// Whether two rectangles share a point (edges included); empty ones share none.
bool intersects(Rect const& a, Rect const& b);
Rect intersection(Rect const& a, Rect const& b);
Rect translated(Rect const& rect, Vec2 by);
// Halves away from zero, in device pixels.
float snap_to_pixels(float value, float pixels_per_point);

}
