#pragma once

#include <string_view>

namespace quarvel::app {

// The program's version: the CMake project version, its one source.
std::string_view program_version();

}
