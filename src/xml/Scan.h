#pragma once

// Byte classes and fast searches shared by the tokenizer and the attribute iterator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif

namespace quarvel::xml::scan {

enum ByteClass : uint8_t {
    NameStart = 1 << 0,
    NameChar = 1 << 1,
    Space = 1 << 2,
};

// Names are checked in ASCII only: every byte from 0x80 up may appear in a name.
inline constexpr std::array<uint8_t, 256> byte_classes = [] {
    std::array<uint8_t, 256> table {};
    for (unsigned c = 0; c < 256; ++c) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool start = letter || c == '_' || c == ':' || c >= 0x80;
        bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        uint8_t bits = 0;
        if (start)
            bits |= NameStart;
        if (name)
            bits |= NameChar;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            bits |= Space;
        table[c] = bits;
    }
    return table;
}();

inline bool is_name_start(char c) { return byte_classes[static_cast<uint8_t>(c)] & NameStart; }
inline bool is_name_char(char c) { return byte_classes[static_cast<uint8_t>(c)] & NameChar; }
inline bool is_space(char c) { return byte_classes[static_cast<uint8_t>(c)] & Space; }

inline char const* skip_name_chars(char const* p, char const* end)
{
    while (p != end && is_name_char(*p))
        ++p;
    return p;
}

inline char const* skip_spaces(char const* p, char const* end)
{
    while (p != end && is_space(*p))
        ++p;
    return p;
}

// First byte in [p, end) equal to a, b, c or d; `end` when there is none.
inline char const* find_any_of(char const* p, char const* end, char a, char b, char c, char d)
{
#if defined(__SSE2__)
    __m128i const va = _mm_set1_epi8(a);
    __m128i const vb = _mm_set1_epi8(b);
    __m128i const vc = _mm_set1_epi8(c);
    __m128i const vd = _mm_set1_epi8(d);
    while (end - p >= 16) {
        __m128i const chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
        __m128i const hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, vc), _mm_cmpeq_epi8(chunk, vd)));
        unsigned const mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    for (; p != end; ++p) {
        char const x = *p;
        if (x == a || x == b || x == c || x == d)
            return p;
    }
    return end;
}

// Bit i set when p[i] is '>', '<', '"' or '\'', for the 32 bytes from p; bytes from `end`
// on count as none of them.
inline uint32_t tag_byte_mask(char const* p, char const* end)
{
    char const* block = p;
    alignas(16) char padded[32];
    if (end - p < 32) {
        std::memset(padded, 0, sizeof(padded));
        std::memcpy(padded, p, static_cast<size_t>(end - p));
        block = padded;
    }
#if defined(__SSE2__)
    auto mask16 = [](char const* q) {
        __m128i const chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(q));
        __m128i const hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('>')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('<'))),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\''))));
        return static_cast<uint32_t>(_mm_movemask_epi8(hits));
    };
    return mask16(block) | (mask16(block + 16) << 16);
#else
    uint32_t mask = 0;
    for (unsigned i = 0; i < 32; ++i) {
        char const c = block[i];
        if (c == '>' || c == '<' || c == '"' || c == '\'')
            mask |= uint32_t { 1 } << i;
    }
    return mask;
#endif
}

struct TagEnd {
    enum class Kind : uint8_t {
        Closed,            // `at` is the closing '>'
        Unterminated,      // no '>' outside quotes before the end
        UnterminatedValue, // `at` is the opening quote of a value that never closes
        LessThan,          // `at` is a '<' outside quotes
        LessThanInValue,   // `at` is a '<' inside a quoted value
    };
    Kind kind;
    char const* at;
};

// The first '>' from p that is outside quotes, or the first problem met before it.
inline TagEnd find_tag_end(char const* p, char const* end)
{
    char quote = 0;
    char const* quote_at = nullptr;
    while (p < end) {
        uint32_t mask = tag_byte_mask(p, end);
        while (mask != 0) {
            char const* const at = p + __builtin_ctz(mask);
            mask &= mask - 1;
            char const c = *at;
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
                else if (c == '<')
                    return { TagEnd::Kind::LessThanInValue, at };
            } else if (c == '>') {
                return { TagEnd::Kind::Closed, at };
            } else if (c == '<') {
                return { TagEnd::Kind::LessThan, at };
            } else {
                quote = c;
                quote_at = at;
            }
        }
        if (end - p <= 32)
            break;
        p += 32;
    }
    if (quote != 0)
        return { TagEnd::Kind::UnterminatedValue, quote_at };
    return { TagEnd::Kind::Unterminated, end };
}

inline char const* find_any_of(char const* p, char const* end, char a, char b)
{
    return find_any_of(p, end, a, b, b, b);
}

inline char const* find_byte(char const* p, char const* end, char a)
{
    if (p == end)
        return end;
    auto const* hit = static_cast<char const*>(std::memchr(p, a, static_cast<size_t>(end - p)));
    return hit ? hit : end;
}

}
