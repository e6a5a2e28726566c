#pragma once

#include <cstdint>
#include <string>

namespace quarvel::platform {

// Icons of the interface's icon font; Icons.def is the list.
enum class Icon : uint8_t {
#define ICON(name, code_point) name,
#include "platform/Icons.def"
#undef ICON
};

char32_t icon_code_point(Icon);

// The icon's glyph as UTF-8 text.
std::string icon_text(Icon);

}
