#pragma once

#include <string>
#include <string_view>

namespace quarvel::rendering {

// Font names are compared in Unicode lower case. Invalid UTF-8 is lowered byte by byte in ASCII.
std::string lower_font_name(std::string_view name);

}
