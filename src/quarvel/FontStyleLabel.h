#pragma once

#include "rendering/FontStyle.h"

#include <string_view>

namespace quarvel::app {

// The label of a font style in the interface language; the key itself when no translation
// has it.
std::string_view font_style_label(rendering::FontStyle);

}
