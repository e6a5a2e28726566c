// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/run/Shd.h"
#include "docx/elements/run/T.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(R)
QUARVEL_KIND_OPS(RFonts)
QUARVEL_KIND_OPS(RPr)
QUARVEL_KIND_OPS(Sym)
QUARVEL_KIND_OPS(Br)
QUARVEL_KIND_OPS(ProofErr)
QUARVEL_KIND_OPS(Shd)
QUARVEL_KIND_OPS(T)

}
