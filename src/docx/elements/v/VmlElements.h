#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// w:pict, v:shape and v:textbox: attributes kept as written (`attributes.find("style")`);
// children through the child dispatch, so a w:txbxContent inside a text box is read as its
// kind and VML elements without a kind of their own (v:imagedata, o:lock, w10:wrap) are
// kept whole in their places.
#define QUARVEL_OPAQUE_ELEMENT QUARVEL_DECLARE_OPAQUE_ELEMENT
#include "docx/elements/v/VmlElements.def"
#undef QUARVEL_OPAQUE_ELEMENT

}
