#include "docx/elements/theme/AFontScheme.h"

#include <array>

namespace quarvel::docx {

}
