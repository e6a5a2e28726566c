#pragma once

#include "quarvel/annotator/Painter.h"

#include <string>
#include <vector>

namespace quarvel::annotator {

// A painter that writes one line of text per shape, for tests: coordinates with two decimals,
// colours as premultiplied "r,g,b,a". Shapes entirely outside the clip rectangle are still
// written (the toolkit cuts them, it does not drop them); the clip is written when it changes.
class TracePainter final : public Painter {
public:
    explicit TracePainter(Rect clip = Rect { -1e9f, -1e9f, 1e9f, 1e9f });

    Rect clip_rect() const override { return m_clips.back(); }
    void push_clip(Rect rect) override;
    void pop_clip() override;
    void fill_rect(Rect rect, Color fill) override;
    void outline_rect(Rect rect, float width, Color stroke) override;
    void line(Vec2 from, Vec2 to, float width, Color color) override;
    void text_mesh(std::span<rendering::RowMesh const> rows, Vec2 offset, Vec2 uv_scale, TextureHandle texture) override;
    void image(Rect rect, TextureHandle texture, Color tint = Color { 255, 255, 255, 255 }) override;
    void label(Rect rect, std::string_view text, Color color) override;

    std::vector<std::string> const& lines() const { return m_lines; }
    // The lines joined, each ended by a line feed.
    std::string text() const;
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
    std::vector<Rect> m_clips;
};

}
