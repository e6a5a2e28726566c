#pragma once

#include <string_view>

namespace quarvel::stdx {

// Stops the program over a programming error: writes the message and a newline to stderr, then aborts.
[[noreturn]] void panic(std::string_view message);

}
