#pragma once

#include <string_view>

namespace quarvel::app {

// The program's version ("0.1.0").
std::string_view program_version();

}
