#pragma once

#include "docx/core/Element.h"
#include "html/PastedText.h"

#include <span>
#include <string_view>

namespace quarvel::html {

// The one place where pasted content becomes document records: a paragraph (w:p) with a
// fresh block id and no properties, holding runs (w:r) whose run properties carry bold,
// italic and single underline (an empty w:rPr when none is set). Pieces of one format in a
// row share a run; a break is a w:br, a tab a w:tab.
docx::Element build_paragraph(std::span<PastedPiece const> pieces);

}
