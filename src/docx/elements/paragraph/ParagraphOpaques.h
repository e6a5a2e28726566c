#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// The paragraph properties carried whole: w:framePr, w:textAlignment, w:textboxTightWrap,
// w:cnfStyle and the paragraph borders w:pBdr, whose w:top, w:left, w:bottom and w:right
// children are read as border sides.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/paragraph/ParagraphOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
