#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// The run effects carried whole (w:imprint, w:outline, w:emboss, w:bdr, w:w, ...).
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/run/RunOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
