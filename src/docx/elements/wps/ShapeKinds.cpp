// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/wps/Shapes.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(WpsWsp)
QUARVEL_KIND_OPS(TxbxContent)

}
