/*
 * Passes an empty attribute table to the leaf macro, as no attribute is typed.
 */
#include "docx/elements/run/LastRenderedPageBreak.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

#define QUARVEL_NO_TYPED_ATTRIBUTES(X)

QUARVEL_DEFINE_TYPED_LEAF(LastRenderedPageBreak, "w:lastRenderedPageBreak", QUARVEL_NO_TYPED_ATTRIBUTES)

}
