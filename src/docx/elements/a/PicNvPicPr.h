#pragma once

#include "docx/core/OpaqueElement.h"

namespace quarvel::docx {

// The non-visual properties of a picture (pic:nvPicPr): every attribute and child kept, in order.
QUARVEL_DECLARE_OPAQUE_ELEMENT(PicNvPicPr, "pic:nvPicPr")

}
