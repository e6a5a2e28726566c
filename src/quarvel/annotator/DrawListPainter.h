#pragma once

#include "quarvel/annotator/Painter.h"

#include <vector>

struct ImDrawList;

namespace quarvel::annotator {

// Paints into a toolkit draw list. The toolkit's indices are 16 bits wide: a text mesh goes in
// pieces of fewer than 65,536 vertices, which the renderer draws with a vertex offset. A draw
// list whose renderer cannot take vertex offsets gets no shape that would pass the limit.
// The toolkit blends with straight alpha: colours are handed over unmultiplied, and a glyph
// atlas must be uploaded as white texels with the coverage in alpha.
class DrawListPainter final : public Painter {
public:
    explicit DrawListPainter(ImDrawList& list);
    ~DrawListPainter() override;
    DrawListPainter(DrawListPainter const&) = delete;
    DrawListPainter& operator=(DrawListPainter const&) = delete;

    Rect clip_rect() const override;
    void push_clip(Rect rect) override;
    void pop_clip() override;
    void fill_rect(Rect rect, Color fill) override;
    void outline_rect(Rect rect, float width, Color stroke) override;
    void line(Vec2 from, Vec2 to, float width, Color color) override;
    void text_mesh(std::span<rendering::RowMesh const> rows, Vec2 offset, Vec2 uv_scale, TextureHandle texture) override;
    void image(Rect rect, TextureHandle texture, Color tint = Color { 255, 255, 255, 255 }) override;
    void label(Rect rect, std::string_view text, Color color) override;

private:
    void add_triangles(rendering::Mesh const& mesh, Vec2 offset, Vec2 uv_scale);
    bool room_for(size_t vertices) const;

    ImDrawList& m_list;
    size_t m_pushed_clips { 0 };
    // Vertex numbers in the piece being written, by vertex of the source mesh (large rows only).
    std::vector<uint32_t> m_remap;
};

// The largest number of vertices one piece of a mesh may have.
inline constexpr size_t max_piece_vertices = 65535;

}
