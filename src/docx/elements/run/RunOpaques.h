#pragma once

#include "docx/elements/run/OpaqueElement.h"

namespace quarvel::docx {

// The run effects w:imprint, w:outline, w:shadow, w:effect, w:fitText and w:position.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/run/RunOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
