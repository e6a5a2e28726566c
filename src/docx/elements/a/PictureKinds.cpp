// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/a/Pictures.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(AGraphicData)
QUARVEL_KIND_OPS(PicPic)
QUARVEL_KIND_OPS(PicBlipFill)
QUARVEL_KIND_OPS(ABlip)

}
