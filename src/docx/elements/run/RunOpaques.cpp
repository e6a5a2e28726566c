/*
 * Defines the elements that RunOpaques.h declares, from the same list.
 */
#include "docx/elements/run/RunOpaques.h"

namespace quarvel::docx {

#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DEFINE_OPAQUE_ELEMENT
#include "docx/elements/run/RunOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
