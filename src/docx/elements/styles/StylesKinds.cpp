// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/PPrDefault.h"
#include "docx/elements/styles/RPrDefault.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/styles/Styles.h"
#include "docx/elements/styles/TblStylePr.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(DocDefaults)
QUARVEL_KIND_OPS(PPrDefault)
QUARVEL_KIND_OPS(RPrDefault)
QUARVEL_KIND_OPS(Style)
QUARVEL_KIND_OPS(Styles)
QUARVEL_KIND_OPS(TblStylePr)

}
