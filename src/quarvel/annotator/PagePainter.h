#pragma once

#include "pictures/Pictures.h"
#include "quarvel/annotator/Painter.h"
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/PageLayout.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::cursor {
class Canvas;
struct Cursor;
}

namespace quarvel::rendering {
class RowMeshCache;
}

namespace quarvel::annotator {

class LargeGlyphs;
class PageImages;
class PageSheets;

// Which floating drawings a paint draws: each where it stands among the nodes, none (the text
// of a page), or only those behind or in front of the text.
enum class FloatLayer : uint8_t {
    InPlace,
    None,
    Behind,
    InFront,
};

// The page painter's context, filled in once per frame by the document panel and moved down
// the pages by the canvas.
struct Tessellator {
    // The glyph atlas texture and its size in texels; without a size no text is painted.
    TextureHandle font_texture { 0 };
    std::optional<std::pair<uint32_t, uint32_t>> font_texture_size;
    float pixels_per_point { 1 };
    // Screen position of the top-left corner of the page being painted.
    Vec2 origin {};
    bool debug_outlines { false };
    bool dark_mode { false };
    // Picture textures; without them every picture is a placeholder.
    pictures::Pictures* pictures { nullptr };
    // The frame's time, by which pictures count when they were last shown; the clock's now
    // without it.
    std::optional<pictures::Clock::time_point> now;
    // What a picture refused for its size says on its placeholder.
    std::string_view refused_label;
    // The meshes of the lines painted lately; without them a line's mesh is built each time
    // it is painted.
    rendering::RowMeshCache* row_meshes { nullptr };
    // Textures of glyphs shown larger than the atlas holds them; without them those glyphs
    // are not shown.
    LargeGlyphs* large_glyphs { nullptr };
    // Rendered PDF pages; without them PDF pages show their outlines only.
    PageImages* page_images { nullptr };
    // Painted pages kept as textures; without them every page is painted each frame.
    PageSheets* page_sheets { nullptr };
    // Text runs left out in this frame because the atlas had no size yet.
    size_t text_skipped { 0 };
    // Pictures shown empty in this frame while they decode.
    size_t pictures_waiting { 0 };
    // Pictures painted that show otherwise later: animations, and those a sharper decode awaits.
    size_t pictures_changing { 0 };
    FloatLayer floats { FloatLayer::InPlace };
};

// Colours of the page painting.
namespace colors {
inline constexpr Color comment_fill { 229, 229, 229, 255 };
inline constexpr Color comment_fill_dark { 26, 26, 26, 26 };
inline constexpr Color comment_outline { 55, 148, 255, 255 };
inline constexpr Color text_outline { 173, 216, 230, 255 };
inline constexpr Color group_top { 255, 0, 0, 255 };
inline constexpr Color group_outline { 0, 100, 0, 255 };
inline constexpr Color group_bottom { 0, 0, 255, 255 };
inline constexpr Color picture_placeholder { 204, 204, 204, 255 };
inline constexpr Color picture_label { 96, 96, 96, 255 };
inline constexpr Color black { 0, 0, 0, 255 };
inline constexpr Color white { 255, 255, 255, 255 };
}

// Paints one node and its children: paragraphs, lines (one text mesh each, culled against the
// clip rectangle), comment balloons, containers with their borders and fill, pictures and
// nothing for empty nodes.
void paint_layout_node(Tessellator&, rendering::LayoutNode const&, Painter&);
// A paragraph: its shading, its items, and with debug outlines its spacing bands and box.
void paint_group_node(Tessellator&, rendering::ShapedParagraph const&, Painter&);

// Glyph rectangles merged into one rectangle per line: a glyph lower than the one before
// starts a new line.
std::vector<Rect> line_rects(std::span<Rect const> glyphs);
// One filled rectangle per line of the glyphs between two positions (in either order), in
// view coordinates; nothing without a colour.
void paint_range_highlight(Painter&, cursor::Canvas const&, cursor::Cursor const& a, cursor::Cursor const& b, std::optional<Color> color);
// The same for rectangles collected by the caller, with an optional underline 1 point above
// each line's bottom.
void paint_rect_highlights(Painter&, std::span<Rect const> rects, std::optional<Color> fill, std::optional<Color> underline);

}
