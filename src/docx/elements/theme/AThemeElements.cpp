#include "docx/elements/theme/AThemeElements.h"

#include <array>

namespace quarvel::docx {

}
