#pragma once

#include "docx/core/WordTypes.h"
#include "rendering/text/LaidOutText.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quarvel::rendering {

// A paragraph's justification, as the document gives it.
using Justification = docx::ST_Jc;

// Horizontal alignment and vertical placement of the rows of a text.
class RowPlacement {
public:
    // Moves each row to its alignment anchor: right rows end at 0, centred rows straddle 0, the
    // others start at 0; with `Both` and a finite wrap width every row but the job's last is
    // stretched to the wrap width. `Left` leaves the rows as built.
    static void align_rows(std::vector<TextRow>& rows, TextLayoutJob const& job, Justification justification, float pixels_per_point);

    // Stacks the rows from y 0 down and gives the glyphs of each row one baseline, below the
    // tallest ascent of its sections, each glyph kept against its face (`faces`, by row);
    // returns the total height.
    static float place_rows(std::vector<TextRow>& rows, RowFaces const& faces, std::span<SectionMetrics const> sections);

    // How far a row reaches above and below its baseline, before pixel snapping moves its glyphs.
    struct Extent {
        float ascent { 0 };
        float descent { 0 };
    };
    static Extent extent(TextRow const& row, std::span<SectionMetrics const> sections);
};

}
