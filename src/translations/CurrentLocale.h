#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quarvel::translations {

// The process-wide current locale code, "en" until first set. It is replaced
// as one whole value, so a reader sees either the old code or the new one.
std::shared_ptr<std::string const> current_locale();
void set_current_locale(std::string_view code);
// The key's text in the current locale, else its English text, else the key itself.
std::string in_current_locale(std::string_view key);
// A text that names a file in the current locale: the key's text, ": " and the path as a
// quoted string (stdx::quoted), then " (why)" when there is a why.
std::string file_text(std::string_view key, std::string_view path, std::string_view why = {});

}
