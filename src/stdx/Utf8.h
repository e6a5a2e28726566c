#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::stdx {

struct DecodedCodePoint {
    char32_t code_point { 0 };
    size_t length { 0 }; // bytes taken, 1 to 4

    bool operator==(DecodedCodePoint const&) const = default;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequences.
bool is_valid_utf8(std::string_view text);

// The code point that starts at byte `offset`; nothing when the offset is at or past the end
// or the bytes there are no well-formed sequence.
std::optional<DecodedCodePoint> decode_utf8(std::string_view text, size_t offset = 0);

// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF append U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The text with every ill-formed stretch replaced by U+FFFD: one replacement for each maximal
// subpart of a sequence (a lead byte and the continuation bytes it allows), as decoders of the
// web do. Well-formed text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

// How many bytes the character at `at` takes when a document cannot hold it (XML 1.0 cannot):
// 1 for a C0 control other than tab, line feed and carriage return, 3 for U+FFFE and U+FFFF;
// 0 for any other.
inline size_t unholdable_at(std::string_view text, size_t at)
{
    auto const c = static_cast<unsigned char>(text[at]);
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    // EF BF BE, EF BF BF.
    if (c == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF && (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE)
        return 3;
    return 0;
}

enum class ByteOrder : uint8_t {
    LittleEndian,
    BigEndian,
};

// UTF-16 code units (pairs of bytes in `order`) as UTF-8; an unpaired surrogate and a last odd
// byte become U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, ByteOrder order);

// Number of code points, counted as bytes that are no continuation bytes.
size_t count_code_points(std::string_view text);

// Byte offset at which code point number `index` (from 0) starts; the text's length when it has
// `index` code points or fewer.
size_t code_point_offset(std::string_view text, size_t index);

// The length of the longest prefix of `text` within `limit` bytes that does not end inside a
// character (its continuation bytes counted as the code points are).
size_t character_boundary(std::string_view text, size_t limit);

// Removes code points [start, end) in place. Indices past the end are clamped;
// start > end is a programming error and aborts.
void remove_char_range(std::string& text, size_t start, size_t end);

}
