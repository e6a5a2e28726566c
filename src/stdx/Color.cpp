/*
 * Converts between hex colour text and colours whose channels are stored multiplied by alpha.
 * Parsing collects the digits into one integer, picks the channels out by the number of digits,
 * and premultiplies where an alpha was given; formatting divides the alpha out again before
 * writing digits. Both directions round in fixed single-precision steps. The only shared state is
 * a premultiplication table, filled once on first use.
 */
#include "stdx/Color.h"

#include "stdx/Hex.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace quarvel::stdx {

namespace {

// A product of two floats is exact in double, and so is the sum of such a product (below 2^17) and 0.5.
// Rounding each step to float therefore gives single-precision arithmetic without depending on the
// compiler's floating-point contraction.
float float_mul(float x, float y)
{
    return static_cast<float>(static_cast<double>(x) * static_cast<double>(y));
}

float float_add(float x, float y)
{
    return static_cast<float>(static_cast<double>(x) + static_cast<double>(y));
}

uint8_t clamp_to_byte(float value)
{
    // The cast drops the fraction, so callers add 0.5 first to round to nearest. Clamping comes
    // before it because converting a float outside the byte's range is undefined.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

std::array<uint8_t, 65536> const& premultiply_table()
{
    // One row of 256 channels for each alpha: alpha 128, channel 128 gives 64.25, plus 0.5, stored
    // as 64. call_once lets several threads ask first, and each sees a full table.
    static std::array<uint8_t, 65536> table;
    static std::once_flag once;
    std::call_once(once, [] {
        for (unsigned alpha = 0; alpha < 256; ++alpha) {
            float factor = static_cast<float>(alpha) / 255.0f;
            for (unsigned channel = 0; channel < 256; ++channel)
                table[alpha * 256 + channel] = clamp_to_byte(float_add(float_mul(factor, static_cast<float>(channel)), 0.5f));
        }
    });
    return table;
}

uint8_t widen_nibble(uint32_t value, unsigned shift)
{
    // Times 17 repeats the digit: 0xa becomes 0xaa.
    return static_cast<uint8_t>(((value >> shift) & 0xf) * 17);
}

uint8_t byte_at(uint32_t value, unsigned shift)
{
    return static_cast<uint8_t>((value >> shift) & 0xff);
}

Color premultiplied(Color color)
{
    if (color.a == 0)
        return {};
    return { premultiply_channel(color.r, color.a), premultiply_channel(color.g, color.a), premultiply_channel(color.b, color.a), color.a };
}

}

uint8_t premultiply_channel(uint8_t channel, uint8_t alpha)
{
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return channel;
    return premultiply_table()[alpha * 256u + channel];
}

uint8_t unmultiply_channel(uint8_t channel, uint8_t alpha)
{
    if (alpha == 0 || alpha == 255)
        return channel;
    // A channel larger than its alpha goes past 255 and is clamped: 200 at alpha 100 gives 510,
    // hence 255. In range, 64 at alpha 128 gives 127.5 and rounds to 128.
    float factor = 255.0f / static_cast<float>(alpha);
    return clamp_to_byte(float_add(float_mul(static_cast<float>(channel), factor), 0.5f));
}

std::string color_to_hex(Color color)
{
    uint32_t value = static_cast<uint32_t>(unmultiply_channel(color.r, color.a)) << 24
        | static_cast<uint32_t>(unmultiply_channel(color.g, color.a)) << 16
        | static_cast<uint32_t>(unmultiply_channel(color.b, color.a)) << 8
        | color.a;
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(9, '#');
    // Fills from the last digit back; index 0 keeps its '#'.
    for (int i = 8; i >= 1; --i) {
        out[i] = digits[value & 0xf];
        value >>= 4;
    }
    return out;
}

ErrorOr<Color> color_from_hex(std::string_view text)
{
    auto invalid = [] { return Report("invalid hex"); };
    if (text.empty() || text.front() != '#')
        return invalid();
    std::string_view digits = text.substr(1);
    // Counted before a sign is dropped, so "#+12" is still the three-digit form and reads as 0, 1,
    // 2.
    size_t const count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8)
        return invalid();

    // A leading "+" is the number's sign and takes the place of a 0 digit.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    uint32_t value = 0;
    for (char c : digits) {
        int digit = hex_digit_value(c);
        if (digit < 0)
            return invalid();
        value = value << 4 | static_cast<uint32_t>(digit);
    }

    switch (count) {
    case 3:
        return Color { widen_nibble(value, 8), widen_nibble(value, 4), widen_nibble(value, 0), 255 };
    case 4:
        return premultiplied({ widen_nibble(value, 12), widen_nibble(value, 8), widen_nibble(value, 4), widen_nibble(value, 0) });
    case 6:
        return Color { byte_at(value, 16), byte_at(value, 8), byte_at(value, 0), 255 };
    default:
        return premultiplied({ byte_at(value, 24), byte_at(value, 16), byte_at(value, 8), byte_at(value, 0) });
    }
}

}
