// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/fonts/Font.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(EmbedRegular)
QUARVEL_KIND_OPS(EmbedBold)
QUARVEL_KIND_OPS(EmbedItalic)
QUARVEL_KIND_OPS(EmbedBoldItalic)
QUARVEL_KIND_OPS(Font)
QUARVEL_KIND_OPS(Charset)

}
