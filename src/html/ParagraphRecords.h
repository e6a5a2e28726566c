#pragma once

#include "docx/core/Element.h"
#include "html/HtmlWriter.h"
#include "html/PastedText.h"

#include <span>
#include <vector>

namespace quarvel::html {

// The one place where the HTML module meets document records, both ways.

// A pasted paragraph: a w:p with a fresh block id and no properties, holding runs (w:r)
// whose run properties carry bold, italic and single underline (an empty w:rPr when none is
// set). Pieces of one format in a row share a run; a break is a w:br, a tab a w:tab. The
// pieces' texts may be moved out.
docx::Element build_paragraph(std::span<PastedPiece> pieces);

// One piece of a copied paragraph, with the formatting its run sets directly (w:b, w:i,
// w:u, w:strike and w:dstrike, w:color other than auto and black).
struct CopiedPiece {
    PastedPiece::Kind kind { PastedPiece::Kind::Text };
    RunFormat format;
    std::string text;
};

// The paragraphs of the given blocks in document order, those in tables and other
// containers included, each as its pieces: the texts, tabs and breaks of its runs (in
// hyperlinks, insertions and the like too). Deleted text, field instructions and the content
// of text boxes are left out.
std::vector<std::vector<CopiedPiece>> read_copied_paragraphs(std::span<docx::Element const> blocks);

}
