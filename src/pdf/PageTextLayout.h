#pragma once

#include "pdf/PageGeometry.h"
#include "pdf/PageGlyph.h"
#include "rendering/typesetting/PageLayout.h"

#include <vector>

// The text of a PDF page as lines of glyphs in left-to-right order, grouped into paragraph
// blocks from top to bottom. A pure function of the glyphs in drawing order and the page boxes.
namespace quarvel::pdf {

// A line while the page is laid out: its glyphs and rectangle.
struct TextLine {
    std::vector<rendering::LayoutGlyph> glyphs;
    rendering::Rect rect { rendering::Rect::empty() };
};

// Each glyph a line, then neighbours in drawing order whose vertical spans touch joined until
// no two neighbours touch; every glyph takes its line's top and bottom. One pass over a stack:
// joining only widens spans, so the lines it ends with do not depend on the order of joins.
std::vector<TextLine> join_glyph_lines(std::vector<PageGlyph> glyphs);

// Paragraph blocks (element blocks of lines); none for a page without visible characters.
std::vector<rendering::LayoutBlock> pdf_page_text_layout(std::vector<PageGlyph> glyphs, PageBoxes const& page);

}
