#pragma once

#include <cstdint>

namespace quarvel::rendering {

enum class DarkMode : uint8_t {
    Off,
    On,
};

// The atlas texel of an 8-bit coverage: a^1.1 on a light page, 1 - (1 - a)^2 on a dark one,
// times 255, plus 0.5, truncated.
uint8_t coverage_texel(uint8_t coverage, DarkMode mode);

}
