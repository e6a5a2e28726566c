#pragma once

#include "stdx/Bytes.h"

#include <cstdint>

namespace quarvel::docx {

// Six hexadecimal digits, upper case only (the writer's spelling of a colour): 0xRRGGBB into
// `out`, true; false for any other six bytes. Read a machine word at a time, without a branch
// per byte.
inline bool read_six_upper_hex_digits(char const* bytes, uint32_t& out)
{
    constexpr uint64_t ones = 0x0000010101010101ull;
    constexpr uint64_t highs = 0x80 * ones;
    uint64_t const word = stdx::load_word<uint32_t>(bytes) | static_cast<uint64_t>(stdx::load_word<uint16_t>(bytes + 4)) << 32;
    if (word & highs)
        return false;
    // Per byte, below 0x80 so that no sum carries into the next: "0"-"9", or "A"-"F".
    uint64_t const is_digit = ~((word ^ (0x30 * ones)) + 0x76 * ones) & highs;
    uint64_t const is_letter = (word + 0x3F * ones) & ~(word + 0x39 * ones) & highs;
    if ((is_digit | is_letter) != highs)
        return false;
    uint64_t const nibbles = (word & (0x0F * ones)) + (is_letter >> 7) * 9;
    // Each byte of a pair: the first the high nibble.
    uint64_t const pairs = nibbles << 4 | nibbles >> 8;
    out = static_cast<uint32_t>((pairs & 0xFF) << 16 | (pairs >> 16 & 0xFF) << 8 | (pairs >> 32 & 0xFF));
    return true;
}

}
