#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// The shape properties, body properties, non-visual properties, style reference, extension
// list and text box of a word-processing shape: every attribute and child kept in order.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/wps/WpsOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
