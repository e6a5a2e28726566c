// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/section/HeaderFooterReference.h"
#include "docx/elements/section/NoteProperties.h"
#include "docx/elements/section/PaperSrc.h"
#include "docx/elements/section/PgMar.h"
#include "docx/elements/section/PgSz.h"
#include "docx/elements/section/SectPr.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(HeaderReference)
QUARVEL_KIND_OPS(FooterReference)
QUARVEL_KIND_OPS(FootnotePr)
QUARVEL_KIND_OPS(EndnotePr)
QUARVEL_KIND_OPS(PaperSrc)
QUARVEL_KIND_OPS(PgMar)
QUARVEL_KIND_OPS(PgSz)
QUARVEL_KIND_OPS(SectPr)

}
