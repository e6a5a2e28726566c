// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(Del)
QUARVEL_KIND_OPS(Ins)

}
