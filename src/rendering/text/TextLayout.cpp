#include "rendering/text/TextLayout.h"

#include "rendering/fonts/FontSet.h"
#include "rendering/tessellation/RowTessellator.h"
#include "rendering/text/LineBreaker.h"
#include "rendering/text/ParagraphBuilder.h"

#include <algorithm>
#include <climits>

namespace quarvel::rendering {

LaidOutText layout_text(FontSet& font_set, std::shared_ptr<TextLayoutJob const> job, std::span<float const> tab_stops, Justification justification)
{
    LaidOutText result;
    result.pixels_per_point = font_set.pixels_per_point();

    auto paragraphs = ParagraphBuilder::build(font_set, *job, tab_stops);
    // The glyphs drawn at their size, numbered over the whole text.
    std::vector<LargeGlyph> large_glyphs;
    for (auto& paragraph : paragraphs) {
        if (paragraph.large_glyphs.empty())
            continue;
        size_t const first = large_glyphs.size();
        for (auto& glyph : paragraph.glyphs) {
            if (glyph.large)
                glyph.large = first + glyph.large <= UINT16_MAX ? static_cast<uint16_t>(first + glyph.large) : 0;
        }
        for (auto& source : paragraph.large_glyphs)
            large_glyphs.push_back(std::move(source));
        paragraph.large_glyphs.clear();
    }
    if (!large_glyphs.empty())
        result.large_glyphs = std::make_shared<std::vector<LargeGlyph> const>(std::move(large_glyphs));
    for (auto& paragraph : paragraphs)
        LineBreaker::append_rows(std::move(paragraph), *job, result.rows);

    RowPlacement::align_rows(result.rows, *job, justification, result.pixels_per_point);
    float height = RowPlacement::place_rows(result.rows);

    float min_x = 0;
    float max_x = 0;
    for (auto const& row : result.rows) {
        min_x = std::min(min_x, row.rect.min_x);
        max_x = std::max(max_x, row.rect.max_x);
    }
    result.rect = Rect { min_x, 0, max_x, height };

    auto paints = SectionPaints::of(*job);
    for (auto& row : result.rows) {
        RowTessellator::tessellate(row, *job, result.pixels_per_point, paints);
        result.mesh_bounds.unite(row.mesh.mesh_bounds);
        result.vertex_count += row.mesh.mesh.vertices.size();
        result.index_count += row.mesh.mesh.indices.size();
    }
    result.job = std::move(job);
    return result;
}

}
