#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// The key an embedded font file is obfuscated with: the GUID of the reference's w:fontKey.
// The first 32 bytes of the file are XORed with the GUID's sixteen bytes taken from its last
// hexadecimal pair to its first.
class FontKey {
public:
    // A GUID of 32 hexadecimal digits, with or without braces and dashes ("{0A1B...}");
    // nothing for any other text.
    static std::optional<FontKey> parse(std::string_view text);
    // The key of whatever text holds exactly 32 hexadecimal digits among other characters,
    // its bytes in the order of the digits (the first digit the high half of the first byte).
    static std::optional<FontKey> from_hex_digits(std::string_view text);

    // The same bytes, last first.
    FontKey reversed() const;

    // Removes the obfuscation from a font file in place (applying it again restores it).
    void apply(std::string& font_bytes) const;

    std::array<uint8_t, 16> const& bytes() const { return m_bytes; }

private:
    explicit FontKey(std::array<uint8_t, 16> bytes)
        : m_bytes(bytes)
    {
    }

    std::array<uint8_t, 16> m_bytes;
};

}
