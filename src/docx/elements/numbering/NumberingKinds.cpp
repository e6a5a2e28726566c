// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Legacy.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/LvlOverride.h"
#include "docx/elements/numbering/LvlText.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/NumFmt.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/numbering/Numbering.h"

namespace quarvel::docx {

// One line for each record that has a header of its own among the includes above. The one-value
// leaves of numbering, such as Ilvl and NumId, have no line here.
QUARVEL_KIND_OPS(AbstractNum)
QUARVEL_KIND_OPS(Legacy)
QUARVEL_KIND_OPS(Lvl)
QUARVEL_KIND_OPS(LvlOverride)
QUARVEL_KIND_OPS(LvlText)
QUARVEL_KIND_OPS(Num)
QUARVEL_KIND_OPS(NumFmt)
QUARVEL_KIND_OPS(NumPr)
QUARVEL_KIND_OPS(Numbering)

}
