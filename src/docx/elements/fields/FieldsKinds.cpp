// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/fields/Hyperlink.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(FldChar)
QUARVEL_KIND_OPS(FldSimple)
QUARVEL_KIND_OPS(Hyperlink)

}
