#pragma once

#include "rendering/text/ParagraphBuilder.h"

#include <vector>

namespace quarvel::rendering {

// Cuts a paragraph into rows no wider than the wrap width, at the best break position before
// the glyph that overflows: after white space or CJK, else after a hyphen, else after ASCII
// punctuation, else after any glyph. Paragraph mark glyphs (kind 3) never break or widen a row.
class LineBreaker {
public:
    static void append_rows(TextParagraph paragraph, float wrap_width, std::vector<TextRow>& rows);

private:
    static void cut_paragraph(TextParagraph&, float wrap_width, std::vector<TextRow>& rows);
};

}
