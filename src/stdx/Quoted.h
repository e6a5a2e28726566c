#pragma once

#include <string>
#include <string_view>

namespace quarvel::stdx {

// `text` in double quotes, with a double quote, a backslash or a control character inside it
// written with a backslash escape ("\"", "\\", "\n", "\u{1b}"): how texts for people name a
// file's path, a font's name or a run's text, whatever characters they hold.
std::string quoted(std::string_view text);

}
