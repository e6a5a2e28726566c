#include "rendering/text/RowPlacement.h"

#include "rendering/text/BreakClass.h"
#include "rendering/text/LineBreaker.h"
#include "rendering/text/RunFormat.h"

#include <algorithm>
#include <cmath>

namespace quarvel::rendering {

namespace {

// Whether a glyph counts in its row's alignment: text and pictures in the line, not the
// paragraph mark or an empty marker.
bool aligned(TextGlyph const& glyph)
{
    return glyph.kind < paragraph_mark_glyph || glyph.kind == static_cast<uint8_t>(GlyphKind::InlineObject);
}

}

void RowPlacement::align_rows(std::vector<TextRow>& rows, TextLayoutJob const& job, Justification justification, float pixels_per_point)
{
    if (justification == Justification::Left)
        return;
    bool justify = justification == Justification::Both && std::isfinite(job.wrap_width);
    for (size_t r = 0; r < rows.size(); ++r) {
        TextRow& row = rows[r];
        if (row.glyphs.empty())
            continue;
        float leading = r == 0 && !job.sections.empty() ? job.sections.front().leading_space : 0.0f;
        float min_x = row.glyphs.front().x - leading + row.label_overhang;
        // The row's text up to its last drawn glyph; spaces hanging at its end take no part in
        // its alignment.
        size_t n = row.glyphs.size();
        while (n > 1 && (!aligned(row.glyphs[n - 1]) || LineBreaker::hangs(row.glyphs[n - 1].chr)))
            --n;
        float width = 0;
        if (aligned(row.glyphs[n - 1]))
            width = row.glyphs[n - 1].x + row.glyphs[n - 1].advance;
        bool last_row = r + 1 == rows.size();
        float target_width = justify && !last_row && n > 1 ? job.width_of_row(r) : width;

        float target_min;
        float target_max;
        if (justification == Justification::Right) {
            target_min = -target_width;
            target_max = 0;
        } else if (justification == Justification::Center) {
            target_min = -0.5f * target_width;
            target_max = 0.5f * target_width;
        } else {
            target_min = 0;
            target_max = target_width;
        }

        // An empty marker stands as a space of no width but takes no share of the room.
        auto const stretches = [](TextGlyph const& glyph) { return is_unicode_whitespace(glyph.chr) && glyph.kind != static_cast<uint8_t>(GlyphKind::EmptyMarker); };
        size_t spaces = 0;
        for (size_t k = 0; k < n; ++k)
            spaces += stretches(row.glyphs[k]) ? 1 : 0;
        float per_glyph = n > 1 ? std::max(0.0f, (target_width - width) / float(n - 1)) : 0.0f;
        float per_space = 0;
        if (spaces > 0 && spaces < n) {
            per_glyph = std::floor(per_glyph * pixels_per_point) / pixels_per_point;
            per_space = (target_width - width - float(n - 1) * per_glyph) / float(spaces);
        }

        float shift = target_min - min_x;
        size_t spaces_before = 0;
        for (size_t k = 0; k < row.glyphs.size(); ++k) {
            TextGlyph& glyph = row.glyphs[k];
            // What hangs after the text moves with its last glyph.
            size_t const step = std::min(k, n - 1);
            glyph.x += shift + float(step) * per_glyph + per_space * float(spaces_before);
            if (k < n && stretches(glyph))
                ++spaces_before;
        }
        row.rect.min_x = target_min;
        row.rect.max_x = target_max;
    }
}

RowPlacement::Extent RowPlacement::extent(TextRow const& row, std::span<SectionMetrics const> sections)
{
    // The row reaches as high as its tallest section and as deep as its deepest; the paragraph
    // mark counts only in a row that has no height otherwise, and the empty marker of a break,
    // comment reference or anchored drawing only in a row with nothing else, wherever they stand.
    auto measure = [&](auto const& counts) {
        Extent extent;
        for (auto const& glyph : row.glyphs) {
            if (!counts(glyph.kind))
                continue;
            SectionMetrics const metrics = glyph.section_index < sections.size() ? sections[glyph.section_index] : SectionMetrics {};
            extent.ascent = std::max(extent.ascent, metrics.font_ascent);
            extent.descent = std::max(extent.descent, metrics.line_height - metrics.font_ascent);
        }
        return extent;
    };
    uint8_t const marker = static_cast<uint8_t>(GlyphKind::EmptyMarker);
    Extent extent = measure([&](uint8_t kind) { return kind != paragraph_mark_glyph && kind != marker; });
    if (extent.ascent + extent.descent > 0)
        return extent;
    extent = measure([&](uint8_t kind) { return kind == paragraph_mark_glyph; });
    if (extent.ascent + extent.descent > 0)
        return extent;
    return measure([&](uint8_t kind) { return kind == marker; });
}

float RowPlacement::place_rows(std::vector<TextRow>& rows, RowFaces const& faces, std::span<SectionMetrics const> sections)
{
    float cursor_y = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        TextRow& row = rows[r];
        auto const row_faces = r < faces.size() ? std::span<GlyphFace const>(faces[r].data(), faces[r].size()) : std::span<GlyphFace const>();
        auto const [ascent, descent] = extent(row, sections);
        float const height = std::max(row.rect.height(), ascent + descent);
        // One baseline for the row; a glyph of a fallback face keeps its place against the
        // section's own face.
        float const baseline = cursor_y + ascent;
        for (size_t k = 0; k < row.glyphs.size(); ++k) {
            TextGlyph& glyph = row.glyphs[k];
            GlyphFace const face = k < row_faces.size() ? row_faces[k] : GlyphFace {};
            float const font_ascent = glyph.section_index < sections.size() ? sections[glyph.section_index].font_ascent : 0.0f;
            glyph.y = baseline + face.face_ascent + 0.5f * (face.font_height - face.face_height) - font_ascent;
        }
        row.rect.min_y = cursor_y;
        row.rect.max_y = cursor_y + height;
        cursor_y = row.rect.max_y;
    }
    return cursor_y;
}

}
