#include "docx/elements/theme/AClrScheme.h"

#include <array>

namespace quarvel::docx {

}
