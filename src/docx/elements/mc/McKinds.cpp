// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/mc/AlternateContent.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(McAlternateContent)
QUARVEL_KIND_OPS(McChoice)

}
