#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// The drawing elements carried whole: w:drawing, the five wraps, the drawing object
// properties, the graphic frame properties and the relative sizes.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/wp/DrawingOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
