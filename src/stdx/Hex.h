#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::stdx {

// Sixteen lower-case hexadecimal digits, zero-padded on the left.
std::string hex_u64(uint64_t value);

// The value of a hexadecimal digit (either case); -1 for any other character.
int hex_digit_value(char);

// The text with each "%XX" escape (two hexadecimal digits) decoded to its byte; a "%" not
// followed by two digits is kept as written.
std::string percent_decode(std::string_view);

}
