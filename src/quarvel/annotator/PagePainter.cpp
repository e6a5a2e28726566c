#include "quarvel/annotator/PagePainter.h"

#include "cursor/Canvas.h"
#include "quarvel/annotator/LargeGlyphs.h"
#include "pictures/Pictures.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/tessellation/RowMeshCache.h"
#include "rendering/tessellation/RowTessellator.h"
#include "rendering/text/LaidOutText.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quarvel::annotator {

using rendering::LayoutNode;
using rendering::LayoutNodeKind;

namespace {

// A border along from-to: one rule across its whole width, or its parallel rules (a double
// or triple line) with equal gaps between them.
void paint_border(Painter& painter, rendering::FramedBorder const& border, Vec2 from, Vec2 to, Color color)
{
    if (border.rules <= 1) {
        painter.line(from, to, border.width, color);
        return;
    }
    float const rule = border.width / float(2 * border.rules - 1);
    bool const across_y = from.y == to.y;
    for (uint8_t k = 0; k < border.rules; ++k) {
        float const shift = -border.width * 0.5f + rule * (0.5f + 2.0f * float(k));
        Vec2 const d = across_y ? Vec2 { 0, shift } : Vec2 { shift, 0 };
        painter.line({ from.x + d.x, from.y + d.y }, { to.x + d.x, to.y + d.y }, rule, color);
    }
}

// The glyphs of a text shown larger than the atlas holds them, each from its own texture in
// its text's colour.
void paint_large_glyphs(Tessellator& tessellator, rendering::LaidOutText const& text, Vec2 offset, Painter& painter)
{
    auto const& sources = *text.large_glyphs();
    for (auto const& row : text.rows) {
        for (auto const& glyph : row.glyphs) {
            if (glyph.large == 0 || glyph.large > sources.size())
                continue;
            auto shown = tessellator.large_glyphs->glyph(sources[glyph.large - 1]);
            if (!shown)
                continue;
            float const ppp = tessellator.pixels_per_point;
            float const x = offset.x + snap_to_pixels(glyph.x + shown->offset_x, ppp);
            float const y = offset.y + snap_to_pixels(glyph.y + shown->offset_y, ppp);
            Color color { 0, 0, 0, 255 };
            if (text.job && glyph.section_index < text.job->sections.size())
                color = text.job->sections[glyph.section_index].format->color;
            painter.image(Rect { x, y, x + shown->width, y + shown->height }, shown->texture.id, color);
        }
    }
}

void paint_line(Tessellator& tessellator, rendering::ShapedLine const& line, Painter& painter)
{
    for (auto const& object : line.objects())
        paint_layout_node(tessellator, object, painter);
    if (!line.row_text || line.row_text->rows.empty())
        return;
    Vec2 position { line.x, line.y };
    Rect screen = translated(line.row_text->rows.front().rect, { tessellator.origin.x + position.x, tessellator.origin.y + position.y });
    if (!intersects(screen, painter.clip_rect()))
        return;
    if (!tessellator.font_texture_size || tessellator.font_texture_size->first == 0 || tessellator.font_texture_size->second == 0) {
        // The atlas has not been uploaded yet: the text shows from the next frame on.
        ++tessellator.text_skipped;
        return;
    }
    // A line that shed its glyphs has them laid out again when its meshes are not kept (and for
    // glyphs drawn larger than the atlas holds); a text that cannot be laid out shows nothing.
    std::shared_ptr<rendering::LaidOutText const> laid_out;
    auto const glyphs = [&]() -> std::shared_ptr<rendering::LaidOutText const> {
        if (!laid_out)
            laid_out = rendering::TextCache::row_glyphs(line.row_text);
        return laid_out && !laid_out->glyphs_shed ? laid_out : nullptr;
    };
    float ppp = tessellator.pixels_per_point;
    Vec2 offset { snap_to_pixels(tessellator.origin.x + position.x, ppp), snap_to_pixels(tessellator.origin.y + position.y, ppp) };
    Vec2 uv_scale { 1.0f / float(tessellator.font_texture_size->first), 1.0f / float(tessellator.font_texture_size->second) };
    std::vector<rendering::RowMesh> built;
    std::span<rendering::RowMesh const> meshes;
    if (tessellator.row_meshes) {
        meshes = tessellator.row_meshes->meshes(line.row_text, tessellator.now.value_or(pictures::Clock::now()), glyphs);
    } else if (auto const text = glyphs()) {
        built = rendering::RowTessellator::tessellate(*text);
        meshes = built;
    }
    // A line without triangles (an empty paragraph's) has nothing to show.
    if (std::any_of(meshes.begin(), meshes.end(), [](rendering::RowMesh const& row) { return !row.mesh.indices.empty(); }))
        painter.text_mesh(meshes, offset, uv_scale, tessellator.font_texture);
    if (line.row_text->large_glyphs() && tessellator.large_glyphs) {
        if (auto const text = glyphs(); text && text->large_glyphs())
            paint_large_glyphs(tessellator, *text, offset, painter);
    }
    if (tessellator.debug_outlines)
        painter.outline_rect(screen, 1, colors::text_outline);
}

void paint_comment(Tessellator& tessellator, rendering::ShapedComment const& comment, Painter& painter)
{
    // A comment whose range starts here but ends on no page gets no balloon.
    if (comment.range_start && !comment.range_end)
        return;
    Rect bounds = Rect::empty();
    if (comment.header)
        bounds.unite(comment.header->bounds());
    for (auto const& block : comment.blocks)
        bounds.unite(block.bounds());
    Rect screen = translated(bounds, tessellator.origin);
    painter.fill_rect(screen, tessellator.dark_mode ? colors::comment_fill_dark : colors::comment_fill);
    if (comment.header)
        paint_group_node(tessellator, *comment.header, painter);
    for (auto const& block : comment.blocks)
        paint_layout_node(tessellator, block, painter);
    painter.outline_rect(screen, 1, colors::comment_outline);
}

// The fills of a table's cells, painted before any cell's content or lines: a cell's fill
// would otherwise cover half of the line its neighbour drew on their shared edge.
void paint_cell_fills(Tessellator& tessellator, rendering::ShapedContainer const& table, Painter& painter)
{
    for (auto const& row : table.children) {
        auto const* row_box = row.as_container();
        if (!row_box || row_box->kind != rendering::FramedBlockKind::Row)
            continue;
        for (auto const& cell : row_box->children) {
            auto const* cell_box = cell.as_container();
            if (cell_box && cell_box->fill)
                painter.fill_rect(translated(cell.block_bounds(), tessellator.origin), *cell_box->fill);
        }
    }
}

void paint_container(Tessellator& tessellator, LayoutNode const& node, rendering::ShapedContainer const& container, Painter& painter, bool fill_painted = false)
{
    using rendering::FramedBlockKind;
    // A floating drawing is painted in its layer's pass.
    if (container.in_flow == 0 && tessellator.floats == FloatLayer::None)
        return;
    // A table's own lines show only around cells set apart; otherwise its cells draw them.
    bool const table = container.kind == FramedBlockKind::Table;
    bool const own_borders = !table || container.cell_spacing > 0;
    bool const borders = own_borders && (container.border_top || container.border_right || container.border_bottom || container.border_left);
    bool const fill = container.fill && !fill_painted;
    if (!borders && !fill && !table) {
        // Nothing of its own to paint: its box is not measured.
        for (auto const& child : container.children)
            paint_layout_node(tessellator, child, painter);
        return;
    }
    Rect screen = translated(node.block_bounds(), tessellator.origin);
    if (fill)
        painter.fill_rect(screen, *container.fill);
    if (table)
        paint_cell_fills(tessellator, container, painter);
    for (auto const& child : container.children) {
        auto const* row = child.as_container();
        if (table && row && row->kind == FramedBlockKind::Row) {
            // The row's cells with their fills already painted.
            for (auto const& cell : row->children) {
                if (auto const* cell_box = cell.as_container())
                    paint_container(tessellator, cell, *cell_box, painter, true);
                else
                    paint_layout_node(tessellator, cell, painter);
            }
            continue;
        }
        paint_layout_node(tessellator, child, painter);
    }
    if (!borders)
        return;
    auto side = [&](std::optional<rendering::FramedBorder> const& border, Vec2 from, Vec2 to) {
        if (!border)
            return;
        Color color = border->color;
        if (tessellator.dark_mode && color == colors::black)
            color = colors::white;
        paint_border(painter, *border, from, to, color);
    };
    side(container.border_top, { screen.min_x, screen.min_y }, { screen.max_x, screen.min_y });
    side(container.border_left, { screen.min_x, screen.min_y }, { screen.min_x, screen.max_y });
    side(container.border_right, { screen.max_x, screen.min_y }, { screen.max_x, screen.max_y });
    side(container.border_bottom, { screen.min_x, screen.max_y }, { screen.max_x, screen.max_y });
}

// The picture's texture fitted into the rectangle by its proportions (its own, else the
// texture's), aspect kept and centred.
Rect fitted(Rect const& rect, pictures::Shown const& shown)
{
    float const width = float(shown.width ? shown.width : shown.texture->width);
    float const height = float(shown.height ? shown.height : shown.texture->height);
    if (width == 0 || height == 0 || rect.width() <= 0 || rect.height() <= 0)
        return rect;
    float const scale = std::min(rect.width() / width, rect.height() / height);
    float const shown_width = width * scale;
    float const shown_height = height * scale;
    float const x = rect.min_x + (rect.width() - shown_width) / 2;
    float const y = rect.min_y + (rect.height() - shown_height) / 2;
    return Rect { x, y, x + shown_width, y + shown_height };
}

void paint_image(Tessellator& tessellator, rendering::ShapedImage const& image, Painter& painter)
{
    float ppp = tessellator.pixels_per_point;
    Rect moved = translated(image.rect, tessellator.origin);
    Rect screen { snap_to_pixels(moved.min_x, ppp), snap_to_pixels(moved.min_y, ppp), snap_to_pixels(moved.max_x, ppp), snap_to_pixels(moved.max_y, ppp) };
    if (!intersects(screen, painter.clip_rect()))
        return;
    pictures::Shown shown;
    shown.state = pictures::Shown::State::Unreadable;
    if (tessellator.pictures) {
        // Decoded at the device pixels it is shown with.
        float const longest = std::clamp(std::max(screen.width(), screen.height()) * ppp, 0.0f, 1e6f);
        shown = tessellator.pictures->show(image.source, image.bytes, uint32_t(std::ceil(longest)), tessellator.now.value_or(pictures::Clock::now()));
    }
    switch (shown.state) {
    case pictures::Shown::State::Decoding:
        // Its box stays empty until the decode wakes the window.
        ++tessellator.pictures_waiting;
        return;
    case pictures::Shown::State::Ready:
        painter.image(fitted(screen, shown), shown.texture->id);
        if (shown.animating || shown.sharpening)
            ++tessellator.pictures_changing;
        return;
    case pictures::Shown::State::Unreadable:
        painter.fill_rect(screen, colors::picture_placeholder);
        return;
    case pictures::Shown::State::Refused:
        painter.fill_rect(screen, colors::picture_placeholder);
        if (!tessellator.refused_label.empty())
            painter.label(screen, tessellator.refused_label, colors::picture_label);
        return;
    }
}

}

namespace {

// The floating drawings of the layer asked for, found wherever they are anchored; nothing else.
void paint_floats(Tessellator& tessellator, LayoutNode const& node, Painter& painter)
{
    if (auto const* paragraph = node.as_paragraph()) {
        for (auto const& item : paragraph->items)
            paint_floats(tessellator, item, painter);
    } else if (auto const* line = node.as_line()) {
        for (auto const& object : line->objects())
            paint_floats(tessellator, object, painter);
    } else if (auto const* container = node.as_container()) {
        if (container->in_flow != 0) {
            for (auto const& child : container->children)
                paint_floats(tessellator, child, painter);
            return;
        }
        bool const behind = container->placement && container->placement->behind;
        if (behind != (tessellator.floats == FloatLayer::Behind))
            return;
        FloatLayer const layer = std::exchange(tessellator.floats, FloatLayer::InPlace);
        paint_container(tessellator, node, *container, painter);
        tessellator.floats = layer;
    }
}

}

void paint_layout_node(Tessellator& tessellator, LayoutNode const& node, Painter& painter)
{
    if (tessellator.floats == FloatLayer::Behind || tessellator.floats == FloatLayer::InFront) {
        paint_floats(tessellator, node, painter);
        return;
    }
    switch (node.kind()) {
    case LayoutNodeKind::Paragraph:
        paint_group_node(tessellator, *node.as_paragraph(), painter);
        return;
    case LayoutNodeKind::Line:
        paint_line(tessellator, *node.as_line(), painter);
        return;
    case LayoutNodeKind::Comment:
        paint_comment(tessellator, *node.as_comment(), painter);
        return;
    case LayoutNodeKind::Container:
        paint_container(tessellator, node, *node.as_container(), painter);
        return;
    case LayoutNodeKind::Image:
        paint_image(tessellator, *node.as_image(), painter);
        return;
    case LayoutNodeKind::Placed:
        // Painted as the page would hold it: its lines at their places.
        paint_group_node(tessellator, node.as_placed()->materialize(), painter);
        return;
    // A page shown is woken before it is painted.
    case LayoutNodeKind::Dormant:
    case LayoutNodeKind::Empty:
        return;
    }
}

namespace {

// A paragraph's lines (w:pBdr) round the box of its text: between its spacing, from the left
// line's place to the right line's.
void paint_paragraph_borders(Tessellator& tessellator, rendering::ShapedParagraph const& group, Rect const& box, Painter& painter)
{
    auto const& borders = *group.borders();
    auto line = [&](std::optional<rendering::FramedBorder> const& border, Vec2 from, Vec2 to) {
        if (!border)
            return;
        Color color = border->color;
        if (tessellator.dark_mode && color == colors::black)
            color = colors::white;
        paint_border(painter, *border, from, to, color);
    };
    float const left = tessellator.origin.x + borders.left_edge;
    float const right = tessellator.origin.x + borders.right_edge;
    if (!group.joined_above && borders.top)
        line(borders.top, { left, box.min_y + borders.top->width * 0.5f }, { right, box.min_y + borders.top->width * 0.5f });
    auto const& foot = group.joined_below ? borders.between : borders.bottom;
    if (foot)
        line(foot, { left, box.max_y - foot->width * 0.5f }, { right, box.max_y - foot->width * 0.5f });
    line(borders.left, { left, box.min_y }, { left, box.max_y });
    line(borders.right, { right, box.min_y }, { right, box.max_y });
    if (borders.bar) {
        float const bar = left - borders.space_left - 4;
        line(borders.bar, { bar, box.min_y }, { bar, box.max_y });
    }
}

}

void paint_group_node(Tessellator& tessellator, rendering::ShapedParagraph const& group, Painter& painter)
{
    if (!tessellator.debug_outlines && !group.decoration()) {
        // Nothing of its own to paint: its box is not measured.
        for (auto const& item : group.items)
            paint_layout_node(tessellator, item, painter);
        return;
    }
    Rect screen = translated(group.bounds(), tessellator.origin);
    if (tessellator.debug_outlines) {
        painter.fill_rect(Rect { screen.min_x, screen.min_y, screen.max_x, screen.min_y + group.space_before }, colors::group_top);
        painter.outline_rect(screen, 1, colors::group_outline);
    }
    // Shading and lines stand round the text and its lines' distances, not the spacing.
    Rect box { screen.min_x, screen.min_y + group.space_before, screen.max_x, screen.max_y - group.space_after() };
    if (auto const* borders = group.borders()) {
        box.min_x = tessellator.origin.x + borders->left_edge;
        box.max_x = tessellator.origin.x + borders->right_edge;
    }
    if (auto const shading = group.shading())
        painter.fill_rect(box, *shading);
    for (auto const& item : group.items)
        paint_layout_node(tessellator, item, painter);
    if (group.borders())
        paint_paragraph_borders(tessellator, group, box, painter);
    if (tessellator.debug_outlines)
        painter.fill_rect(Rect { screen.min_x, screen.max_y - group.space_after(), screen.max_x, screen.max_y }, colors::group_bottom);
}

std::vector<Rect> line_rects(std::span<Rect const> glyphs)
{
    std::vector<Rect> lines;
    std::optional<Rect> building;
    // Not 0: in view coordinates a line scrolled partly out of sight has a negative top.
    float previous_top = -std::numeric_limits<float>::infinity();
    for (auto const& glyph : glyphs) {
        if (glyph.min_y > previous_top) {
            if (building)
                lines.push_back(*building);
            building = glyph;
        } else if (building) {
            building->unite(glyph);
        }
        previous_top = glyph.min_y;
    }
    if (building)
        lines.push_back(*building);
    return lines;
}

void paint_range_highlight(Painter& painter, cursor::Canvas const& canvas, cursor::Cursor const& a, cursor::Cursor const& b, std::optional<Color> color)
{
    if (!color)
        return;
    std::vector<Rect> glyphs;
    auto range = canvas.range(a, b);
    while (auto glyph = range.next()) {
        // The line feed between paragraphs has no place: taken in, it would stretch the line
        // to the page's corner.
        if (glyph->has_rect() && glyph->rect != Rect {})
            glyphs.push_back(canvas.to_view(glyph->rect));
    }
    Rect clip = painter.clip_rect();
    for (auto const& line : line_rects(glyphs)) {
        if (intersects(line, clip))
            painter.fill_rect(line, *color);
    }
}

void paint_rect_highlights(Painter& painter, std::span<Rect const> rects, std::optional<Color> fill, std::optional<Color> underline)
{
    if (!fill && !underline)
        return;
    Rect clip = painter.clip_rect();
    for (auto const& line : line_rects(rects)) {
        if (!intersects(line, clip))
            continue;
        if (fill)
            painter.fill_rect(line, *fill);
        if (underline)
            painter.line({ line.min_x, line.max_y - 1 }, { line.max_x, line.max_y - 1 }, 1, *underline);
    }
}

}
