/*
 * Defines the elements listed in ParagraphOpaques.def, which the header declares from the same
 * list.
 */
#include "docx/elements/paragraph/ParagraphOpaques.h"

namespace quarvel::docx {

#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DEFINE_OPAQUE_ELEMENT
#include "docx/elements/paragraph/ParagraphOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
