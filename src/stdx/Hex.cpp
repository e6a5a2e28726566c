#include "stdx/Hex.h"

namespace quarvel::stdx {

std::string hex_u64(uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (size_t i = 16; i-- > 0;) {
        out[i] = digits[value & 0xf];
        value >>= 4;
    }
    return out;
}

}
