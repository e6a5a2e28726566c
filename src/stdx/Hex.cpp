/*
 * Formats integers as hexadecimal, reads single hex digits and decodes percent escapes, the last
 * built on the digit reader.
 */
#include "stdx/Hex.h"

namespace quarvel::stdx {

std::string hex_u64(uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // The test comes before the decrement, so the loop body still runs for index 0 and the
    // unsigned index is not used after wrapping.
    for (size_t i = 16; i-- > 0;) {
        out[i] = digits[value & 0xf];
        value >>= 4;
    }
    return out;
}

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A complete escape needs two characters after the '%'. Output is not scanned again:
        // "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_digit_value(text[i + 1]);
            int low = hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.push_back(text[i]);
    }
    return result;
}

}
