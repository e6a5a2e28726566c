/*
 * Turns rectangles, lines, pictures, labels and glyph meshes into commands of a Dear ImGui draw
 * list. Simple shapes go through the toolkit's own calls, while glyph meshes are written straight
 * into reserved vertex and index buffers. `text_mesh` binds the atlas and passes on the rows one
 * by one; `add_triangles` then writes a row whole, splits it, or drops it where `room_for` finds
 * no space. Clips pushed here are counted, so that the painter can undo its own and no others.
 */
#include "quarvel/annotator/DrawListPainter.h"

#include "platform/ToolkitColor.h"
#include "rendering/tessellation/RowMesh.h"

#include <cfloat>
#include <imgui.h>

namespace quarvel::annotator {

namespace {

ImVec2 im(Vec2 v)
{
    return ImVec2(v.x, v.y);
}

ImTextureID texture_id(TextureHandle handle)
{
    return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(handle));
}

}

DrawListPainter::DrawListPainter(ImDrawList& list)
    : m_list(list)
{
}

DrawListPainter::~DrawListPainter()
{
    // Clips still open are popped here, or whatever is drawn into the list afterwards would stay
    // clipped; the list must therefore outlive the painter.
    while (m_pushed_clips > 0)
        pop_clip();
}

Rect DrawListPainter::clip_rect() const
{
    ImVec2 min = m_list.GetClipRectMin();
    ImVec2 max = m_list.GetClipRectMax();
    return Rect { min.x, min.y, max.x, max.y };
}

void DrawListPainter::push_clip(Rect rect)
{
    // `true` intersects with the current clip: a nested clip can narrow the painted area but not
    // widen it.
    m_list.PushClipRect(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), true);
    ++m_pushed_clips;
}

void DrawListPainter::pop_clip()
{
    // With none of the painter's own clips left, a pop would take one that the list's owner
    // pushed.
    if (m_pushed_clips == 0)
        return;
    m_list.PopClipRect();
    --m_pushed_clips;
}

void DrawListPainter::fill_rect(Rect rect, Color fill)
{
    if (fill.a == 0 || rect.is_empty())
        return;
    m_list.AddRectFilled(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), platform::toolkit_color(fill), 1.0f);
}

void DrawListPainter::outline_rect(Rect rect, float width, Color stroke)
{
    // `!(width > 0)` also turns away a NaN width, which `width <= 0` would let through.
    if (stroke.a == 0 || !(width > 0) || rect.is_empty())
        return;
    // The toolkit strokes on the path: move it out by half the width.
    float half = width / 2;
    // For a side from 10 to 20 and a width of 2, `half` is 1 and the corners passed are 9 and 21,
    // so the stroke lies around the rectangle and not over its content.
    m_list.AddRect(ImVec2(rect.min_x - half, rect.min_y - half), ImVec2(rect.max_x + half, rect.max_y + half), platform::toolkit_color(stroke), 1.0f + half, 0, width);
}

void DrawListPainter::line(Vec2 from, Vec2 to, float width, Color color)
{
    if (color.a == 0 || !(width > 0))
        return;
    m_list.AddLine(im(from), im(to), platform::toolkit_color(color), width);
}

bool DrawListPainter::room_for(size_t vertices) const
{
    if (sizeof(ImDrawIdx) > 2 || (m_list.Flags & ImDrawListFlags_AllowVtxOffset))
        return true;
    // Vertices already in the list count too: after 60,000 of them, 5,535 more fit and 5,536 do
    // not.
    return m_list._VtxCurrentIdx + vertices <= max_piece_vertices;
}

void DrawListPainter::text_mesh(std::span<rendering::RowMesh const> rows, Vec2 offset, Vec2 uv_scale, TextureHandle texture)
{
    m_list.PushTextureID(texture_id(texture));
    for (auto const& row : rows) {
        auto const& mesh = row.mesh;
        if (mesh.indices.empty() || mesh.vertices.empty())
            continue;
        add_triangles(mesh, offset, uv_scale);
    }
    m_list.PopTextureID();
}

void DrawListPainter::add_triangles(rendering::Mesh const& mesh, Vec2 offset, Vec2 uv_scale)
{
    // Most vertices of a text share one colour: converted once.
    Color last_color = mesh.vertices.empty() ? Color {} : mesh.vertices.front().color;
    ImU32 last_packed = platform::toolkit_color(last_color);
    auto vertex = [&](rendering::Vertex const& v) {
        ImDrawVert out;
        out.pos = ImVec2(v.position.x + offset.x, v.position.y + offset.y);
        out.uv = ImVec2(float(v.uv.x) * uv_scale.x, float(v.uv.y) * uv_scale.y);
        if (!(v.color == last_color)) {
            last_color = v.color;
            last_packed = platform::toolkit_color(v.color);
        }
        out.col = last_packed;
        return out;
    };
    size_t vertex_count = mesh.vertices.size();
    // Without vertex offsets a shape goes whole or not at all.
    if (!room_for(vertex_count))
        return;
    if (vertex_count <= max_piece_vertices) {
        // One piece: the toolkit starts a new vertex offset when the list's current one is full.
        m_list.PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(vertex_count));
        // Read only after `PrimReserve`, which sets the current index back to zero when it starts
        // a new vertex offset; an earlier value would point the indices at the wrong vertices.
        auto base = static_cast<ImDrawIdx>(m_list._VtxCurrentIdx);
        for (auto const& v : mesh.vertices)
            *m_list._VtxWritePtr++ = vertex(v);
        // An index past the mesh's vertices falls back to vertex 0, so no index refers to a vertex
        // outside this piece.
        for (auto index : mesh.indices)
            *m_list._IdxWritePtr++ = static_cast<ImDrawIdx>(base + (index < vertex_count ? index : 0));
        // `PrimReserve` does not advance this counter; the next shape's indices are based on it.
        m_list._VtxCurrentIdx += static_cast<unsigned>(vertex_count);
        return;
    }
    // Too many vertices for one piece: whole triangles in pieces, each with the vertices it uses.
    m_remap.assign(vertex_count, UINT32_MAX);
    std::vector<ImDrawVert> vertices;
    std::vector<uint32_t> indices;
    auto flush = [&] {
        if (indices.empty())
            return;
        m_list.PrimReserve(static_cast<int>(indices.size()), static_cast<int>(vertices.size()));
        auto base = m_list._VtxCurrentIdx;
        for (auto const& v : vertices)
            *m_list._VtxWritePtr++ = v;
        for (auto index : indices)
            *m_list._IdxWritePtr++ = static_cast<ImDrawIdx>(base + index);
        m_list._VtxCurrentIdx += static_cast<unsigned>(vertices.size());
        // The next piece numbers its vertices from zero again, so no number from this piece may
        // survive.
        for (auto& slot : m_remap)
            slot = UINT32_MAX;
        vertices.clear();
        indices.clear();
    };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        // Room is checked for three new vertices even if some are shared, so a triangle never
        // straddles two pieces: at 65,532 vertices it still fits, at 65,533 the piece is flushed
        // first.
        if (vertices.size() + 3 > max_piece_vertices)
            flush();
        for (size_t k = 0; k < 3; ++k) {
            uint32_t source = mesh.indices[t + k];
            if (source >= vertex_count)
                source = 0;
            // A vertex is copied at its first use in the piece; later triangles reuse its number.
            if (m_remap[source] == UINT32_MAX) {
                m_remap[source] = static_cast<uint32_t>(vertices.size());
                vertices.push_back(vertex(mesh.vertices[source]));
            }
            indices.push_back(m_remap[source]);
        }
    }
    flush();
}

void DrawListPainter::image(Rect rect, TextureHandle texture, Color tint)
{
    m_list.AddImage(texture_id(texture), ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), ImVec2(0, 0), ImVec2(1, 1), IM_COL32(tint.r, tint.g, tint.b, tint.a));
}

void DrawListPainter::label(Rect rect, std::string_view text, Color color)
{
    ImFont* font = ImGui::GetFont();
    if (!font || text.empty() || color.a == 0)
        return;
    float const size = ImGui::GetFontSize();
    ImVec2 const extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    // A label that does not fit is left out whole, neither clipped nor shrunk.
    if (extent.x > rect.width() || extent.y > rect.height())
        return;
    ImVec2 const at(rect.min_x + (rect.width() - extent.x) / 2, rect.min_y + (rect.height() - extent.y) / 2);
    m_list.AddText(font, size, at, platform::toolkit_color(color), text.data(), text.data() + text.size());
}

}
