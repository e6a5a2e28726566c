/*
 * Turns paint calls into lines of text that can be compared, without drawing anything. Each shape
 * method formats its arguments and appends one entry to m_lines, which text() joins in call order.
 * Clips form a stack whose bottom entry comes from the constructor: push_clip narrows the top,
 * pop_clip uncovers the one below, and both write the clip now in force.
 */
#include "quarvel/annotator/TracePainter.h"

#include "rendering/tessellation/RowMesh.h"

#include <cstdio>

namespace quarvel::annotator {

namespace {

std::string format_rect(Rect const& rect)
{
    // snprintf cuts what does not fit. The constructor's default clip, with corners at 1e9, takes
    // 57 characters here.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.2f,%.2f %.2f,%.2f", double(rect.min_x), double(rect.min_y), double(rect.max_x), double(rect.max_y));
    return buffer;
}

std::string format_color(Color color)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u,%u,%u,%u", color.r, color.g, color.b, color.a);
    return buffer;
}

}

TracePainter::TracePainter(Rect clip)
{
    m_clips.push_back(clip);
}

void TracePainter::push_clip(Rect rect)
{
    // A nested clip can't reach outside the one around it: pushing x 0 to 50 inside x 10 to 30
    // leaves 10 to 30.
    m_clips.push_back(intersection(m_clips.back(), rect));
    m_lines.push_back("clip " + format_rect(m_clips.back()));
}

void TracePainter::pop_clip()
{
    // The bottom clip stays, so m_clips.back() remains valid after an unmatched pop; the clip line
    // is written even then.
    if (m_clips.size() > 1)
        m_clips.pop_back();
    m_lines.push_back("clip " + format_rect(m_clips.back()));
}

void TracePainter::fill_rect(Rect rect, Color fill)
{
    m_lines.push_back("fill " + format_rect(rect) + " " + format_color(fill));
}

void TracePainter::outline_rect(Rect rect, float width, Color stroke)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " width %.2f ", double(width));
    m_lines.push_back("outline " + format_rect(rect) + buffer + format_color(stroke));
}

void TracePainter::line(Vec2 from, Vec2 to, float width, Color color)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "line %.2f,%.2f %.2f,%.2f width %.2f ", double(from.x), double(from.y), double(to.x), double(to.y), double(width));
    m_lines.push_back(buffer + format_color(color));
}

void TracePainter::text_mesh(std::span<rendering::RowMesh const> rows, Vec2 offset, Vec2 uv_scale, TextureHandle texture)
{
    size_t vertices = 0;
    size_t indices = 0;
    Rect bounds = Rect::empty();
    Rect uv = Rect::empty();
    for (auto const& row : rows) {
        auto const& mesh = row.mesh;
        for (auto index : mesh.indices) {
            // Bounds follow the indices: a vertex that no index names adds to the count but
            // doesn't widen the bounds. at() throws on an index past the row's own vertices.
            auto const& vertex = mesh.vertices.at(index);
            bounds.add_point({ vertex.position.x + offset.x, vertex.position.y + offset.y });
            uv.add_point({ float(vertex.uv.x) * uv_scale.x, float(vertex.uv.y) * uv_scale.y });
        }
        vertices += mesh.vertices.size();
        indices += mesh.indices.size();
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "mesh texture %llu vertices %zu indices %zu at ", static_cast<unsigned long long>(texture), vertices, indices);
    std::string line = buffer;
    line += format_rect(bounds);
    // Rows without indices leave uv empty, and the line then ends after the bounds.
    if (!uv.is_empty()) {
        std::snprintf(buffer, sizeof buffer, " uv %.4f,%.4f %.4f,%.4f", double(uv.min_x), double(uv.min_y), double(uv.max_x), double(uv.max_y));
        line += buffer;
    }
    m_lines.push_back(std::move(line));
}

void TracePainter::image(Rect rect, TextureHandle texture, Color tint)
{
    // An opaque white tint is left out of the line, so "tint" appears just for another colour.
    m_lines.push_back("image " + format_rect(rect) + " texture " + std::to_string(texture)
        + (tint == Color { 255, 255, 255, 255 } ? std::string() : " tint " + format_color(tint)));
}

void TracePainter::label(Rect rect, std::string_view text, Color color)
{
    m_lines.push_back("label " + format_rect(rect) + " \"" + std::string(text) + "\" " + format_color(color));
}

std::string TracePainter::text() const
{
    std::string out;
    for (auto const& line : m_lines)
        out.append(line).push_back('\n');
    return out;
}

}
