#pragma once

#include <string_view>

namespace quarvel::app {

// The key's text in the current locale (then English, then the locale's shorter codes), or
// the key itself when none has it. Read at the moment of the call.
std::string_view tr(std::string_view key);

}
