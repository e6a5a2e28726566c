#pragma once

#include "rendering/text/ParagraphBuilder.h"

#include <cstdint>
#include <vector>

namespace quarvel::rendering {

// Cuts a paragraph into rows no wider than the wrap width, at the last line-break opportunity
// before the glyph that overflows (the Unicode line-breaking rules: after spaces, after
// hyphens, around ideographs; never at a no-break space or no-break hyphen), else after any
// glyph. Spaces at the end of a row hang past the wrap width, and paragraph mark glyphs
// (kind 3) never break or widen a row.
class LineBreaker {
public:
    static void append_rows(TextParagraph paragraph, float wrap_width, std::vector<TextRow>& rows);
    // The same with a wrap width for each row (`TextLayoutJob::width_of_row`), counted over
    // every row of `rows`, and the faces of each row's glyphs appended to `faces` (one list a
    // row, as `rows` has).
    static void append_rows(TextParagraph paragraph, TextLayoutJob const& job, std::vector<TextRow>& rows, RowFaces& faces);

    // Whether a glyph of this character at the end of a row may stand past the wrap width.
    static bool hangs(uint32_t c);

    // For each glyph, whether a row may end after it.
    static std::vector<bool> break_opportunities(std::vector<TextGlyph> const&);

private:
    static void cut_paragraph(TextParagraph&, TextLayoutJob const& widths, std::vector<TextRow>& rows, RowFaces& faces);
};

}
