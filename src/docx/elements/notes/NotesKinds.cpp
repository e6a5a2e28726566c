// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/notes/NoteReference.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(Endnote)
QUARVEL_KIND_OPS(EndnoteReference)
QUARVEL_KIND_OPS(Footnote)
QUARVEL_KIND_OPS(FootnoteReference)

}
