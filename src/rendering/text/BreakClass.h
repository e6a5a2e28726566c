#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quarvel::rendering {

// Classes of ASCII characters for line breaking.
enum class AsciiClass : uint8_t {
    Other,
    WhiteSpace,
    Dash,
    Punctuation,
};

namespace detail {

constexpr auto ascii_classes = [] {
    std::array<AsciiClass, 128> classes {};
    for (uint32_t c = 0; c < 128; ++c) {
        if (c == 0x20 || (c >= 0x09 && c <= 0x0D))
            classes[c] = AsciiClass::WhiteSpace;
        else if (c == '-')
            classes[c] = AsciiClass::Dash;
        else if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E))
            classes[c] = AsciiClass::Punctuation;
    }
    return classes;
}();

}

inline AsciiClass ascii_class(uint32_t c)
{
    return detail::ascii_classes[c];
}

// Character classes of line breaking.
inline bool is_cjk(uint32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0x3040 && c <= 0x30FF);
}

bool is_no_line_start(uint32_t c);

// Whether `c` after `previous` belongs to the same user-perceived character: a combining or
// spacing mark, a variation selector, an emoji modifier or joiner, or a pictograph after a
// zero-width joiner. The caret never stands between them.
bool continues_cluster(uint32_t previous, uint32_t c);

// Characters that take a cell of a character grid: the wide characters of East Asian scripts
// (ideographs, kana, Hangul syllables, bopomofo, CJK punctuation and full-width forms).
inline bool takes_grid_cell(uint32_t c)
{
    return is_cjk(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x3100 && c <= 0x31FF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Unicode White_Space (U+00A0 included).
inline bool is_unicode_whitespace(uint32_t c)
{
    if (c < 0x80)
        return ascii_class(c) == AsciiClass::WhiteSpace;
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool is_ascii_punctuation(uint32_t c)
{
    return c < 0x80 && ascii_class(c) >= AsciiClass::Dash;
}

// The characters that may not begin a row, in table order.
std::span<uint32_t const> no_line_start_chars();

}
