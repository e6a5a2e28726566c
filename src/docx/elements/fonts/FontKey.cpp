#include "docx/elements/fonts/FontKey.h"

#include "stdx/Hex.h"

#include <algorithm>

namespace quarvel::docx {

static std::optional<uint8_t> hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

std::optional<FontKey> FontKey::parse(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, text.size() - 2);
    // The dashes of the usual form: 8-4-4-4-12 digits.
    if (text.size() == 36) {
        for (size_t at : { 8u, 13u, 18u, 23u }) {
            if (text[at] != '-')
                return std::nullopt;
        }
    } else if (text.size() != 32) {
        return std::nullopt;
    }
    std::array<uint8_t, 32> digits {};
    size_t count = 0;
    for (char c : text) {
        if (text.size() == 36 && c == '-')
            continue;
        auto digit = hex_digit(c);
        if (!digit || count == digits.size())
            return std::nullopt;
        digits[count++] = *digit;
    }
    if (count != digits.size())
        return std::nullopt;
    std::array<uint8_t, 16> bytes {};
    for (size_t i = 0; i < bytes.size(); ++i) {
        size_t pair = bytes.size() - 1 - i;
        bytes[i] = static_cast<uint8_t>(digits[2 * pair] << 4 | digits[2 * pair + 1]);
    }
    return FontKey(bytes);
}

std::optional<FontKey> FontKey::from_hex_digits(std::string_view text)
{
    std::array<uint8_t, 32> digits {};
    size_t count = 0;
    for (char c : text) {
        int digit = stdx::hex_digit_value(c);
        if (digit < 0)
            continue;
        if (count == digits.size())
            return std::nullopt;
        digits[count++] = static_cast<uint8_t>(digit);
    }
    if (count != digits.size())
        return std::nullopt;
    std::array<uint8_t, 16> bytes {};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
    return FontKey(bytes);
}

FontKey FontKey::reversed() const
{
    auto bytes = m_bytes;
    std::reverse(bytes.begin(), bytes.end());
    return FontKey(bytes);
}

void FontKey::apply(std::string& font_bytes) const
{
    size_t length = font_bytes.size() < 32 ? font_bytes.size() : 32;
    for (size_t i = 0; i < length; ++i)
        font_bytes[i] = static_cast<char>(static_cast<uint8_t>(font_bytes[i]) ^ m_bytes[i % m_bytes.size()]);
}

}
