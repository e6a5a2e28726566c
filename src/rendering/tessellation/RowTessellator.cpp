#include "rendering/tessellation/RowTessellator.h"

#include "rendering/tessellation/StrokeLine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quarvel::rendering {

namespace {

// Rounds to the pixel grid, halves away from zero (in double, where adding the half is exact;
// no branch on the fraction).
float snap(float value, float pixels_per_point)
{
    float pixels = value * pixels_per_point;
    if (!(std::abs(pixels) < 1e15f))
        return value;
    auto whole = static_cast<int64_t>(double(pixels) + std::copysign(0.5, double(pixels)));
    return float(whole) / pixels_per_point;
}

RunFormat const& format_of(TextLayoutJob const& job, TextGlyph const& glyph)
{
    return job.sections[glyph.section_index].format;
}

// Whole copies of a leader's glyph between its ends, on the grid of its advance; a leader
// longer than any real tab draws no more than a page's width of them.
size_t leader_copies(RowLeader const& leader)
{
    constexpr size_t max_copies = 2000;
    if (!leader.image.has_image() || !(leader.advance > 0) || !(leader.end > leader.start) || !std::isfinite(leader.end - leader.start))
        return 0;
    float const first = std::ceil(leader.start / leader.advance) * leader.advance;
    float const room = leader.end - first;
    if (!(room >= leader.advance))
        return 0;
    return std::min(max_copies, static_cast<size_t>(room / leader.advance));
}

float top_of(TextGlyph const& glyph, GlyphTables const& tables)
{
    return glyph.y - tables.font_ascent(glyph);
}

void add_highlights(Mesh& mesh, TextRow const& row, TextLayoutJob const& job, GlyphTables const& tables)
{
    struct Run {
        stdx::Color color;
        float left;
        float top;
        float bottom;
    };
    std::optional<Run> open;
    float previous_right = 0;
    auto emit = [&] {
        mesh.add_quad({ open->left, open->top }, { previous_right, open->bottom }, {}, {}, open->color);
        open.reset();
    };
    for (auto const& glyph : row.glyphs) {
        stdx::Color background = format_of(job, glyph).background;
        float top = top_of(glyph, tables);
        float bottom = top + tables.line_height(glyph);
        if (background == stdx::Color {}) {
            if (open)
                emit();
        } else if (!open) {
            open = Run { background, glyph.x, top, bottom };
        } else if (!(open->color == background && open->top == top && open->bottom == bottom)) {
            emit();
            open = Run { background, glyph.x, top, bottom };
        }
        previous_right = glyph.x + glyph.advance;
    }
    if (open)
        emit();
}

// The glyph quads, written in place; returns the bounds of their corners.
Rect add_glyph_quads(RowMesh& row_mesh, TextRow const& row, TextLayoutJob const& job, GlyphTables const& tables, float pixels_per_point)
{
    Mesh& mesh = row_mesh.mesh;
    row_mesh.glyph_index_start = static_cast<uint32_t>(mesh.indices.size());
    row_mesh.glyph_vertex_start = static_cast<uint32_t>(mesh.vertices.size());
    size_t quads = 0;
    // A glyph drawn at its size by the painter has no quad of the atlas.
    auto from_atlas = [&](TextGlyph const& glyph) { return glyph.large == 0 && tables.atlas_rect(glyph).has_image(); };
    for (auto const& glyph : row.glyphs)
        quads += from_atlas(glyph) ? 1 : 0;
    for (auto const& leader : row.leaders)
        quads += leader_copies(leader);
    size_t vertex_at = mesh.vertices.size();
    size_t index_at = mesh.indices.size();
    mesh.vertices.resize(vertex_at + quads * 4);
    mesh.indices.resize(index_at + quads * 6);
    Vertex* vertex = mesh.vertices.data() + vertex_at;
    uint32_t* index = mesh.indices.data() + index_at;
    auto base = static_cast<uint32_t>(vertex_at);
    Rect bounds = Rect::empty();
    for (auto const& glyph : row.glyphs) {
        if (!from_atlas(glyph))
            continue;
        AtlasRect const& rect = tables.images[glyph.image - 1];
        Vec2 top_left { snap(glyph.x + rect.offset_x, pixels_per_point), snap(glyph.y + rect.offset_y, pixels_per_point) };
        Vec2 bottom_right { top_left.x + rect.width, top_left.y + rect.height };
        Mesh::write_quad(vertex, index, base, top_left, bottom_right, { rect.min_x, rect.min_y }, { rect.max_x, rect.max_y }, format_of(job, glyph).color);
        bounds.add_point(top_left);
        bounds.add_point(bottom_right);
        vertex += 4;
        index += 6;
        base += 4;
    }
    for (auto const& leader : row.leaders) {
        // The copies stand on a grid of their own advance, so that the leaders of rows
        // beneath each other line up.
        size_t const copies = leader_copies(leader);
        float x = std::ceil(leader.start / leader.advance) * leader.advance;
        stdx::Color const color = job.sections[leader.section_index].format->color;
        for (size_t k = 0; k < copies; ++k, x += leader.advance) {
            AtlasRect const& rect = leader.image;
            Vec2 top_left { snap(x + rect.offset_x, pixels_per_point), snap(leader.y + rect.offset_y, pixels_per_point) };
            Vec2 bottom_right { top_left.x + rect.width, top_left.y + rect.height };
            Mesh::write_quad(vertex, index, base, top_left, bottom_right, { rect.min_x, rect.min_y }, { rect.max_x, rect.max_y }, color);
            bounds.add_point(top_left);
            bounds.add_point(bottom_right);
            vertex += 4;
            index += 6;
            base += 4;
        }
    }
    row_mesh.glyph_vertex_end = static_cast<uint32_t>(mesh.vertices.size());
    return bounds;
}

// One decoration pass: `stroke_of` picks the stroke from a format, `y_of` the line's height
// from a glyph's top and line height.
template<typename StrokeOf, typename YOf>
void add_decoration(Mesh& mesh, TextRow const& row, TextLayoutJob const& job, GlyphTables const& tables, float pixels_per_point, StrokeOf stroke_of, YOf y_of)
{
    struct Segment {
        float start_x;
        float y;
        Stroke stroke;
    };
    std::optional<Segment> open;
    float previous_right = 0;
    auto draw = [&] {
        stroke_line(mesh, { open->start_x, open->y }, { previous_right, open->y }, open->stroke.width, open->stroke.color, pixels_per_point);
        open.reset();
    };
    for (auto const& glyph : row.glyphs) {
        Stroke const& stroke = stroke_of(format_of(job, glyph));
        float y = y_of(top_of(glyph, tables), tables.line_height(glyph));
        if (!stroke.is_present()) {
            if (open)
                draw();
        } else if (!open) {
            open = Segment { glyph.x, y, stroke };
        } else if (!(open->stroke.width == stroke.width && open->stroke.color == stroke.color && open->y == y)) {
            draw();
            open = Segment { glyph.x, y, stroke };
        }
        previous_right = glyph.x + glyph.advance;
    }
    if (open)
        draw();
}

float middle(float top, float line_height)
{
    return (top + (top + line_height)) * 0.5f;
}

}

SectionPaints SectionPaints::of(TextLayoutJob const& job)
{
    SectionPaints paints;
    for (auto const& section : job.sections) {
        RunFormat const& format = section.format;
        paints.background |= format.background != stdx::Color {};
        paints.underline |= format.underline.is_present();
        paints.double_underline |= format.double_underline.is_present();
        paints.strikethrough |= format.strikethrough.is_present();
        paints.double_strikethrough |= format.double_strikethrough.is_present();
    }
    return paints;
}

RowMesh RowTessellator::tessellate(TextRow const& row, TextLayoutJob const& job, GlyphTables const& tables, float pixels_per_point, SectionPaints const& paints)
{
    RowMesh result;
    if (row.glyphs.empty())
        return result;
    // Built in the thread's scratch mesh and copied out at its size: highlights and
    // decorations would leave the vectors grown past what they hold.
    thread_local RowMesh built;
    Mesh& mesh = built.mesh;
    mesh.indices.clear();
    mesh.vertices.clear();
    mesh.indices.reserve(row.glyphs.size() * 6);
    mesh.vertices.reserve(row.glyphs.size() * 4);

    if (paints.background)
        add_highlights(mesh, row, job, tables);
    // The corners of a quad bound its four vertices.
    Rect bounds = add_glyph_quads(built, row, job, tables, pixels_per_point);
    for (uint32_t i = 0; i < built.glyph_vertex_start; ++i)
        bounds.add_point(mesh.vertices[i].position);

    auto underline = [](RunFormat const& f) -> Stroke const& { return f.underline; };
    auto double_underline = [](RunFormat const& f) -> Stroke const& { return f.double_underline; };
    auto strikethrough = [](RunFormat const& f) -> Stroke const& { return f.strikethrough; };
    auto double_strikethrough = [](RunFormat const& f) -> Stroke const& { return f.double_strikethrough; };
    if (paints.underline)
        add_decoration(mesh, row, job, tables, pixels_per_point, underline, [](float top, float height) { return top + height; });
    if (paints.double_underline) {
        add_decoration(mesh, row, job, tables, pixels_per_point, double_underline, [](float top, float height) { return top + height - 3; });
        add_decoration(mesh, row, job, tables, pixels_per_point, double_underline, [](float top, float height) { return top + height - 1; });
    }
    if (paints.strikethrough)
        add_decoration(mesh, row, job, tables, pixels_per_point, strikethrough, middle);
    if (paints.double_strikethrough) {
        add_decoration(mesh, row, job, tables, pixels_per_point, double_strikethrough, [](float top, float height) { return middle(top, height) + 2; });
        add_decoration(mesh, row, job, tables, pixels_per_point, double_strikethrough, [](float top, float height) { return middle(top, height) - 2; });
    }

    for (size_t i = built.glyph_vertex_end; i < mesh.vertices.size(); ++i)
        bounds.add_point(mesh.vertices[i].position);
    result.mesh_bounds = bounds;
    result.glyph_index_start = built.glyph_index_start;
    result.glyph_vertex_start = built.glyph_vertex_start;
    result.glyph_vertex_end = built.glyph_vertex_end;
    result.mesh.indices.assign(mesh.indices.begin(), mesh.indices.end());
    result.mesh.vertices.assign(mesh.vertices.begin(), mesh.vertices.end());
    result.mesh.texture_id = mesh.texture_id;
    return result;
}

std::vector<RowMesh> RowTessellator::tessellate(LaidOutText const& text)
{
    std::vector<RowMesh> meshes;
    meshes.reserve(text.rows.size());
    if (!text.job) {
        meshes.resize(text.rows.size());
        return meshes;
    }
    auto const paints = SectionPaints::of(*text.job);
    for (auto const& row : text.rows)
        meshes.push_back(tessellate(row, *text.job, text.glyph_tables(), text.pixels_per_point, paints));
    return meshes;
}

}
