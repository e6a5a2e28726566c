// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/wp/Drawings.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(WpPositionH)
QUARVEL_KIND_OPS(WpPositionV)
QUARVEL_KIND_OPS(WpAnchor)
QUARVEL_KIND_OPS(WpSimplePos)
QUARVEL_KIND_OPS(WpInline)
QUARVEL_KIND_OPS(WpExtent)
QUARVEL_KIND_OPS(WpEffectExtent)

}
