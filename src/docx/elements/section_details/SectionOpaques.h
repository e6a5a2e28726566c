#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// Line and page numbering, columns (with their w:col children), the text direction (also a
// paragraph and cell property), the document grid and the printer settings reference: every
// attribute kept as written (`attributes.find("w:num")`), every child in its place.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/section_details/SectionOpaques.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
