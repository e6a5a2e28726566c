#pragma once

#include "docx/elements/styles/ValLeaf.h"

#include <string>

namespace quarvel::docx {

// w:name, the name of a style, and w:basedOn, the w:styleId of the style it inherits from.
QUARVEL_VAL_LEAF(Name, std::string)
QUARVEL_VAL_LEAF(BasedOn, std::string)

}
