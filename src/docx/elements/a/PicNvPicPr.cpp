#include "docx/elements/a/PicNvPicPr.h"

namespace quarvel::docx {

QUARVEL_DEFINE_OPAQUE_ELEMENT(PicNvPicPr, "pic:nvPicPr")

}
