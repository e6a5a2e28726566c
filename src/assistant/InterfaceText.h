#pragma once

#include <string_view>

namespace quarvel::assistant {

// The text of a key of the translation table in the interface's language (then English, then
// the key itself), for the assistant's messages that the panel shows.
std::string_view interface_text(std::string_view key);

}
