#pragma once

#include <cstdint>
#include <string>

namespace quarvel::stdx {

// Sixteen lower-case hexadecimal digits, zero-padded on the left.
std::string hex_u64(uint64_t value);

}
