#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// mc:Fallback: the branch for consumers that understand none of the choices; every attribute
// and child kept as read.
QUARVEL_DECLARE_OPAQUE_ELEMENT(McFallback, "mc:Fallback")

}
