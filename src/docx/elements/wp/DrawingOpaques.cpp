/*
 * Turns the shared list of opaque drawing elements into their definitions.
 */
#include "docx/elements/wp/DrawingOpaques.h"

namespace quarvel::docx {

#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DEFINE_OPAQUE_ELEMENT
#include "docx/elements/wp/DrawingOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
