// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/sdt/SdtEndPr.h"
#include "docx/elements/sdt/SdtPr.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(Sdt)
QUARVEL_KIND_OPS(SdtEndPr)
QUARVEL_KIND_OPS(SdtPr)

}
