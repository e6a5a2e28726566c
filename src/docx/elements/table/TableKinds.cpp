// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/table/Tbl.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/Tr.h"
#include "docx/elements/table/TrPr.h"

namespace quarvel::docx {

// GridCol and TblGridChange have no include of their own here, because TblGrid.h declares both
// next to TblGrid.
QUARVEL_KIND_OPS(Tbl)
QUARVEL_KIND_OPS(TblGrid)
QUARVEL_KIND_OPS(TblGridChange)
QUARVEL_KIND_OPS(GridCol)
QUARVEL_KIND_OPS(TblPr)
QUARVEL_KIND_OPS(TblPrEx)
QUARVEL_KIND_OPS(Tc)
QUARVEL_KIND_OPS(TcPr)
QUARVEL_KIND_OPS(Tr)
QUARVEL_KIND_OPS(TrPr)
QUARVEL_KIND_OPS(TrHeight)

}
