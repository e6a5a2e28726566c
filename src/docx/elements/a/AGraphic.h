#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// The content of a graphic frame (a:graphic): every attribute and child kept, in order.
QUARVEL_DECLARE_OPAQUE_ELEMENT(AGraphic, "a:graphic")

}
