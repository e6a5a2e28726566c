#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::docx {

// A list number in upper-case Roman numerals; nothing outside 1 to 3999.
std::optional<std::string> format_roman(uint64_t number);

}
