// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/theme/Theme.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(ATheme)
QUARVEL_KIND_OPS(AThemeElements)
QUARVEL_KIND_OPS(AClrScheme)
QUARVEL_KIND_OPS(AFmtScheme)
QUARVEL_KIND_OPS(AFontScheme)
QUARVEL_KIND_OPS(AMajorFont)
QUARVEL_KIND_OPS(AMinorFont)
QUARVEL_KIND_OPS(ALatin)
QUARVEL_KIND_OPS(AEa)
QUARVEL_KIND_OPS(ACs)

}
