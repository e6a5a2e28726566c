#include "docx/elements/a/ABlip.h"

namespace quarvel::docx {

QUARVEL_DEFINE_OPAQUE_ELEMENT(ABlip, "a:blip")

}
