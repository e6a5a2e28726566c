#pragma once

#include "rendering/tessellation/RowMesh.h"
#include "rendering/text/LaidOutText.h"

#include <vector>

namespace quarvel::rendering {

// Which paints the sections of a job need at all.
struct SectionPaints {
    bool background { false };
    bool underline { false };
    bool double_underline { false };
    bool strikethrough { false };
    bool double_strikethrough { false };

    static SectionPaints of(TextLayoutJob const& job);
};

// Builds a row's mesh: highlight rectangles behind runs of one background, a textured quad per
// glyph image (top-left corner snapped to the pixel grid), then underlines and strike-through
// lines merged into one stroke per run. The mesh stands where the row's glyphs stand now.
class RowTessellator {
public:
    static RowMesh tessellate(TextRow const& row, TextLayoutJob const& job, GlyphTables const& tables, float pixels_per_point, SectionPaints const& paints);
    // One mesh per row of the text, at its pixels per point.
    static std::vector<RowMesh> tessellate(LaidOutText const& text);
};

}
