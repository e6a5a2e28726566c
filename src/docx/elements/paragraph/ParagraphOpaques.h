#pragma once

#include "docx/elements/run/OpaqueElement.h"

namespace quarvel::docx {

// The frame properties w:framePr, and the paragraph borders w:pBdr, whose w:top, w:left,
// w:bottom and w:right children are read as border sides.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/paragraph/ParagraphOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
