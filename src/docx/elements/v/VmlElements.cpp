/*
 * Expands the shared VML element list into the definitions of its opaque elements.
 */
#include "docx/elements/v/VmlElements.h"

#include "docx/core/ElementReader.h"

namespace quarvel::docx {

#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DEFINE_OPAQUE_ELEMENT
#include "docx/elements/v/VmlElements.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
