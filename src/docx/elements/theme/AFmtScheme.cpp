#include "docx/elements/theme/AFmtScheme.h"

#include <array>

namespace quarvel::docx {

}
