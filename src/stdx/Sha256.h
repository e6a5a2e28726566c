#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::stdx {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view data);

}
