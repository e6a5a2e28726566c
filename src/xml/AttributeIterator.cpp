#include "xml/AttributeIterator.h"

#include "xml/Scan.h"

#include <cstring>

namespace quarvel::xml {

#if defined(__SSE2__)
namespace {

// Byte classes of 16 bytes, bit i for byte i.
struct LaneClasses {
    unsigned quote;  // '"'
    unsigned equals; // '='
    unsigned space;  // white space
    unsigned name;   // a byte that may be part of a name
};

// Classes of the bytes of a tag, bit i for byte i.
struct TagClasses {
    uint64_t quote { 0 };
    uint64_t equals { 0 };
    uint64_t space { 0 };
    uint64_t name { 0 };
    // Lanes that held '<', and the top bits of all bytes.
    __m128i less = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();

    LaneClasses classify(__m128i c)
    {
        auto is = [c](char x) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(x)); };
        // Lanes where first <= x < first + count, compared unsigned.
        auto in_range = [](__m128i x, uint8_t first, uint8_t count) {
            __m128i const shifted = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(first ^ 0x80)));
            return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(count ^ 0x80)));
        };
        __m128i const letter = in_range(_mm_or_si128(c, _mm_set1_epi8(0x20)), 'a', 26);
        // From '-' to ':' all but '/': '-', '.', the digits and ':'.
        __m128i const punctuation = _mm_andnot_si128(is('/'), in_range(c, '-', ':' - '-' + 1));
        // Every byte from 0x80 up may be part of a name: its own top bit says so.
        __m128i const name = _mm_or_si128(_mm_or_si128(letter, punctuation), _mm_or_si128(is('_'), c));
        __m128i const space = _mm_or_si128(_mm_or_si128(is(' '), is('\r')), in_range(c, '\t', 2));
        less = _mm_or_si128(less, is('<'));
        high = _mm_or_si128(high, c);
        return LaneClasses {
            .quote = static_cast<unsigned>(_mm_movemask_epi8(is('"'))),
            .equals = static_cast<unsigned>(_mm_movemask_epi8(is('='))),
            .space = static_cast<unsigned>(_mm_movemask_epi8(space)),
            .name = static_cast<unsigned>(_mm_movemask_epi8(name)),
        };
    }

    void put(LaneClasses const& lanes, size_t at)
    {
        quote |= static_cast<uint64_t>(lanes.quote) << at;
        equals |= static_cast<uint64_t>(lanes.equals) << at;
        space |= static_cast<uint64_t>(lanes.space) << at;
        name |= static_cast<uint64_t>(lanes.name) << at;
    }

    // Classes n bytes from p, 8 <= n <= 64. Loads stay inside the bytes: the last one ends at
    // the end and overlaps the one before.
    void put_all(char const* p, size_t n)
    {
        if (n < 16) {
            uint64_t first;
            uint64_t last;
            std::memcpy(&first, p, 8);
            std::memcpy(&last, p + n - 8, 8);
            LaneClasses both = classify(_mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first)));
            put({ both.quote & 0xFF, both.equals & 0xFF, both.space & 0xFF, both.name & 0xFF }, 0);
            put({ both.quote >> 8, both.equals >> 8, both.space >> 8, both.name >> 8 }, n - 8);
            return;
        }
        for (size_t at = 0; at + 16 < n; at += 16)
            put(classify(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p + at))), at);
        put(classify(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p + n - 16))), n - 16);
    }
};

// Bit i set when bits 0 to i hold an odd number of ones.
uint64_t prefix_xor(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

}
#endif

bool AttributeIterator::start_masks()
{
#if defined(__SSE2__)
    size_t const n = m_raw.size();
    TagClasses classes;
    classes.put_all(m_raw.data(), n);
    m_ascii = _mm_movemask_epi8(classes.high) == 0 ? Ascii::Yes : Ascii::No;

    // The usual shape only: names right before '=', '=' right before '"', white space
    // before every name but the first, no '<' and no single quote.
    uint64_t const all = ~uint64_t { 0 } >> (64 - n);
    uint64_t const in_value = prefix_xor(classes.quote); // from an opening quote up to its closing one
    uint64_t const opening = classes.quote & in_value;
    uint64_t const closing = classes.quote & ~in_value;
    uint64_t const outside = all & ~in_value & ~closing;
    uint64_t const name = classes.name & outside;
    uint64_t const equals = classes.equals & outside;
    uint64_t const space = classes.space & outside;
    uint64_t const name_starts = name & ~(name << 1);
    uint64_t const name_ends = name & ~(name >> 1);
    uint64_t const wrong = static_cast<uint64_t>(_mm_movemask_epi8(classes.less)) | (in_value >> (n - 1))
        | (outside & ~(name | equals | space)) | (opening ^ (equals << 1)) | (equals & (1 | uint64_t { 1 } << (n - 1)))
        | (name_ends ^ (equals >> 1)) | (name_starts & ~(space << 1) & ~uint64_t { 1 });
    if (wrong != 0)
        return false;
    m_name_starts = name_starts;
    m_equals = equals;
    m_closing_quotes = closing;
    return true;
#else
    return false;
#endif
}

void AttributeIterator::start()
{
    size_t const n = m_raw.size();
    m_walk = n >= 8 && n <= 64 && start_masks() ? Walk::Masks : Walk::Bytes;
}

bool AttributeIterator::fail_from_masks(size_t name_begin, std::string_view name)
{
    m_walk = Walk::Bytes;
    if (!starts_name(m_raw[name_begin]))
        return fail(name_begin, "expected an attribute name");
    return fail(name_begin, "duplicate attribute: ", name);
}

bool AttributeIterator::is_ascii_by_bytes()
{
    // 16 bytes at a time, the last load overlapping the one before; byte by byte below 16.
    char const* const p = m_raw.data();
    size_t const n = m_raw.size();
    bool high = false;
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i seen = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + n - 16));
        for (size_t at = 0; at + 16 < n; at += 16)
            seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + at)));
        high = _mm_movemask_epi8(seen) != 0;
    } else
#endif
    {
        uint64_t seen = 0;
        for (size_t at = 0; at < n; ++at)
            seen |= static_cast<uint8_t>(p[at]);
        high = (seen & 0x80) != 0;
    }
    m_ascii = high ? Ascii::No : Ascii::Yes;
    return !high;
}

bool AttributeIterator::next_slow(RawAttribute& out)
{
    if (m_walk == Walk::NotStarted) {
        start();
        if (m_walk == Walk::Masks)
            return next_from_masks(out);
    }
    return next_from_bytes(out);
}

bool AttributeIterator::fail(size_t offset, std::string_view message, std::string_view name)
{
    m_failed = true;
    m_error_offset = offset;
    m_error.assign(message);
    m_error.append(name);
    return false;
}

// Names are short: compared in place, from the end (names of one tag mostly share their prefix).
static bool same_bytes(char const* a, char const* b, size_t size)
{
    while (size > 0) {
        --size;
        if (a[size] != b[size])
            return false;
    }
    return true;
}

bool AttributeIterator::remember_by_bytes(std::string_view name)
{
    size_t const inline_count = m_seen_count < inline_names ? m_seen_count : inline_names;
    for (size_t i = 0; i < inline_count; ++i) {
        SeenName const& seen = m_seen_inline[i];
        if (seen.size == name.size() && same_bytes(seen.data, name.data(), name.size()))
            return false;
    }
    if (m_seen_count < inline_names) {
        m_seen_inline[m_seen_count++] = { name.data(), name.size() };
        return true;
    }
    if (!m_seen_more)
        m_seen_more = std::make_unique<std::set<std::string_view>>();
    ++m_seen_count;
    return m_seen_more->insert(name).second;
}

bool AttributeIterator::next_from_bytes(RawAttribute& out)
{
    if (m_failed)
        return false;

    char const* const base = m_raw.data();
    char const* const end = base + m_raw.size();
    char const* p = base + m_pos;
    auto offset = [base](char const* at) { return static_cast<size_t>(at - base); };

    char const* const name_begin = scan::skip_spaces(p, end);
    if (name_begin == end) {
        m_pos = m_raw.size();
        return false;
    }
    if (name_begin == p && m_pos != 0)
        return fail(offset(p), "expected white space between attributes");
    if (!scan::is_name_start(*name_begin))
        return fail(offset(name_begin), "expected an attribute name");

    char const* const name_end = scan::skip_name_chars(name_begin + 1, end);
    std::string_view const name(name_begin, offset(name_end) - offset(name_begin));

    p = scan::skip_spaces(name_end, end);
    if (p == end || *p != '=')
        return fail(offset(p), "expected '=' after attribute: ", name);
    p = scan::skip_spaces(p + 1, end);
    if (p == end || (*p != '"' && *p != '\''))
        return fail(offset(p), "expected a quoted value for attribute: ", name);

    char const quote = *p;
    char const* const value_begin = p + 1;
    char const* const value_end = scan::find_any_of(value_begin, end, quote, '<');
    if (value_end == end)
        return fail(offset(p), "unterminated value of attribute: ", name);
    if (*value_end == '<')
        return fail(offset(value_end), "'<' in the value of attribute: ", name);

    if (!remember(name))
        return fail(offset(name_begin), "duplicate attribute: ", name);

    m_pos = offset(value_end) + 1;
    out.name = name;
    out.value = std::string_view(value_begin, offset(value_end) - offset(value_begin));
    out.quote = quote;
    return true;
}

}
