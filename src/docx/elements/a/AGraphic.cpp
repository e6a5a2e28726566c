#include "docx/elements/a/AGraphic.h"

namespace quarvel::docx {

QUARVEL_DEFINE_OPAQUE_ELEMENT(AGraphic, "a:graphic")

}
