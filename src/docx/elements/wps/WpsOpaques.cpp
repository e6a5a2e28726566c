/*
 * Expands the shared element list into the opaque elements' definitions.
 */
#include "docx/elements/wps/WpsOpaques.h"

namespace quarvel::docx {

#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DEFINE_OPAQUE_ELEMENT
#include "docx/elements/wps/WpsOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
