#include "docx/elements/mc/McFallback.h"

#include "docx/core/ElementReader.h"

namespace quarvel::docx {

QUARVEL_DEFINE_OPAQUE_ELEMENT(McFallback, "mc:Fallback")

}
