// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/paragraph/Tab.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(Ind)
QUARVEL_KIND_OPS(P)
QUARVEL_KIND_OPS(PPr)
QUARVEL_KIND_OPS(Spacing)
QUARVEL_KIND_OPS(Tab)
QUARVEL_KIND_OPS(Tabs)

}
