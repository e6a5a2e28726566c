#pragma once

#include "pdf/PageGeometry.h"
#include "pdf/PageGlyph.h"
#include "rendering/typesetting/PageLayout.h"

#include <vector>

// The text of a PDF page as pdftotext reads it: words from the pen positions and advances of
// the glyphs, lines by baseline and direction, blocks of lines that lie together in reading
// order, each block's lines grouped into paragraphs. A pure function of the glyphs in drawing
// order and the page boxes.
namespace quarvel::pdf {

// A line: its glyphs in reading order and its rectangle.
struct TextLine {
    std::vector<rendering::LayoutGlyph> glyphs;
    rendering::Rect rect { rendering::Rect::empty() };
};

// The page's lines in reading order, with the block of each (in `blocks`, one entry a line).
std::vector<TextLine> read_text_lines(std::vector<PageGlyph> const&, PageBoxes const&, std::vector<size_t>& blocks);

// Paragraph blocks (element blocks of lines); none for a page without visible characters.
std::vector<rendering::LayoutBlock> pdf_page_text_layout(std::vector<PageGlyph> glyphs, PageBoxes const& page);

}
