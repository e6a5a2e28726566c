#pragma once

// Bytes of a tag classed into bit masks, one bit a byte, and the check that a run of attribute
// bytes has the usual shape (` name="value"` pieces). Shared by the attribute iterator, which
// classes the attribute bytes it is given, and the reader, which classes a whole start tag as
// it finds its end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif

namespace quarvel::xml::scan {

__extension__ using WideWord = unsigned __int128;

// Classes of the bytes of a tag, bit i of a Word for byte i.
template<typename Word>
struct TagClasses {
    Word quote;
    Word equals;
    Word space;
    Word name;
    bool less;
    bool high;
};

// Where the attributes of a list of the usual shape are, bit i for byte i.
template<typename Word>
struct UsualShape {
    Word name_starts;
    Word equals;
    Word closing_quotes;
};

// The masks of a list of `n` bytes (1 <= n <= bits of Word) of the usual shape; none for any
// other list. The classes hold no bits at n and above.
template<typename Word>
std::optional<UsualShape<Word>> usual_shape(TagClasses<Word> const& classes, size_t n)
{
    // The usual shape only: names right before '=', '=' right before '"', white space
    // before every name but the first, no '<' and no single quote outside the values.
    //
    // Every '"' right after '=' is taken to open a value and every other one to close it:
    // then the values run from each opening quote up to the closing one that follows. The
    // guess holds when those runs start at those quotes and none runs to the end (then they
    // also end at the closing quotes).
    Word const all = ~Word { 0 } >> (8 * sizeof(Word) - n);
    Word const opening = classes.quote & (classes.equals << 1);
    Word const closing = classes.quote ^ opening;
    Word const in_value = closing - opening;
    Word const outside = all & ~(in_value | closing);
    Word const name = classes.name & outside;
    Word const equals = classes.equals & outside;
    Word const name_starts = name & ~(name << 1);
    Word const name_ends = name & ~(name >> 1);
    // Outside the values only names, '=' and white space; every '=' between a name and a
    // quote; no name right after a closing quote (else white space is before it).
    Word const wrong = static_cast<Word>(classes.less) | (in_value >> (n - 1)) | (opening ^ (in_value & ~(in_value << 1)))
        | (outside & ~(classes.name | classes.equals | classes.space)) | ((equals << 1) & ~classes.quote)
        | (equals & (1 | Word { 1 } << (n - 1))) | (name_ends ^ (equals >> 1)) | (name_starts & (closing << 1));
    if (wrong != 0)
        return std::nullopt;
    return UsualShape<Word> { name_starts, equals, closing };
}

#if defined(__SSE2__)

// The classes of 16 bytes as lanes of all ones.
struct LaneVectors {
    __m128i quote;  // '"'
    __m128i equals; // '='
    __m128i space;  // white space
    __m128i name;   // a byte that may be part of a name
};

// Lanes where first <= x < first + count, compared unsigned.
[[gnu::always_inline]] inline __m128i lanes_in_range(__m128i x, uint8_t first, uint8_t count)
{
    __m128i const shifted = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(first ^ 0x80)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(count ^ 0x80)));
}

// Lanes of a byte that may be part of a name. Every byte from 0x80 up may: its own top bit
// says so (only the top bit of a lane counts).
[[gnu::always_inline]] inline __m128i name_lanes(__m128i c)
{
    __m128i const letter = lanes_in_range(_mm_or_si128(c, _mm_set1_epi8(0x20)), 'a', 26);
    // From '-' to ':' all but '/': '-', '.', the digits and ':'.
    __m128i const punctuation = _mm_andnot_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('/')), lanes_in_range(c, '-', ':' - '-' + 1));
    return _mm_or_si128(_mm_or_si128(letter, punctuation), _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('_')), c));
}

[[gnu::always_inline]] inline LaneVectors lane_vectors(__m128i c)
{
    auto is = [c](char x) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(x)); };
    __m128i const space = _mm_or_si128(_mm_or_si128(is(' '), is('\r')), lanes_in_range(c, '\t', 2));
    return { is('"'), is('='), space, name_lanes(c) };
}

// Byte classes of 16 bytes, bit i for byte i.
struct LaneClasses {
    unsigned quote;
    unsigned equals;
    unsigned space;
    unsigned name;
};

// Classes of up to 64 bytes of a tag, bit i for byte i.
struct WordClasses {
    uint64_t quote { 0 };
    uint64_t equals { 0 };
    uint64_t space { 0 };
    uint64_t name { 0 };

    void put(LaneClasses const& lanes, size_t at)
    {
        quote |= static_cast<uint64_t>(lanes.quote) << at;
        equals |= static_cast<uint64_t>(lanes.equals) << at;
        space |= static_cast<uint64_t>(lanes.space) << at;
        name |= static_cast<uint64_t>(lanes.name) << at;
    }
};

// Classes the bytes of a list of attributes; notes '<' and bytes above 0x7F anywhere.
struct TagClassifier {
    // Lanes that held '<', and the top bits of all bytes.
    __m128i less = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();

    [[gnu::always_inline]] LaneClasses classify(__m128i c)
    {
        LaneVectors const v = lane_vectors(c);
        less = _mm_or_si128(less, _mm_cmpeq_epi8(c, _mm_set1_epi8('<')));
        high = _mm_or_si128(high, c);
        return LaneClasses {
            .quote = static_cast<unsigned>(_mm_movemask_epi8(v.quote)),
            .equals = static_cast<unsigned>(_mm_movemask_epi8(v.equals)),
            .space = static_cast<unsigned>(_mm_movemask_epi8(v.space)),
            .name = static_cast<unsigned>(_mm_movemask_epi8(v.name)),
        };
    }
    LaneClasses classify_at(char const* p) { return classify(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p))); }

    // Bytes `begin` to `end` of the list at p, as bits from 0: 8 <= end - begin <= 64, or
    // fewer after the first 16 bytes. Loads stay inside the list: the last one ends at `end`
    // and overlaps the one before.
    [[gnu::always_inline]] WordClasses range(char const* p, size_t begin, size_t end)
    {
        WordClasses classes;
        size_t const n = end - begin;
        if (n >= 16) {
            // Written out rather than looped: the constants stay operands in memory instead of
            // being copied to the stack.
            classes.put(classify_at(p + begin), 0);
            if (n > 32) {
                classes.put(classify_at(p + begin + 16), 16);
                if (n > 48)
                    classes.put(classify_at(p + begin + 32), 32);
            }
            classes.put(classify_at(p + end - 16), n - 16);
        } else if (end >= 16) {
            LaneClasses const last = classify_at(p + end - 16);
            size_t const drop = 16 - n;
            classes.put({ last.quote >> drop, last.equals >> drop, last.space >> drop, last.name >> drop }, 0);
        } else {
            uint64_t first;
            uint64_t last;
            std::memcpy(&first, p + begin, 8);
            std::memcpy(&last, p + end - 8, 8);
            // The last eight bytes without those the first eight hold, zeros above: byte i
            // lands in lane i, and a zero byte is of no class.
            last = (last >> 8) >> (8 * (15 - n));
            LaneClasses const both = classify(_mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first)));
            classes.put(both, 0);
        }
        return classes;
    }
};

// The classes of 16 bytes from p (all readable) as the reader sees a start tag, bit i for byte i.
// Only ' ' counts as white space here (a tag with other white space between its attributes is
// read the slow way); `odd` is '<', `high` a byte above 0x7F.
struct BlockClasses {
    uint32_t quote;
    uint32_t equals;
    uint32_t space;
    uint32_t name;
    uint32_t odd;
    uint32_t high;
};

// The name bytes of 16 bytes, bit i for byte i (as in BlockClasses).
[[gnu::always_inline]] inline uint32_t block_name_bits(__m128i c)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(name_lanes(c)));
}

// The classes of 16 bytes but their name bits, given those.
[[gnu::always_inline]] inline BlockClasses classify_block_with(__m128i c, uint32_t name)
{
    auto is = [c](char x) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(x)); };
    return BlockClasses {
        static_cast<uint32_t>(_mm_movemask_epi8(is('"'))),
        static_cast<uint32_t>(_mm_movemask_epi8(is('='))),
        static_cast<uint32_t>(_mm_movemask_epi8(is(' '))),
        name,
        static_cast<uint32_t>(_mm_movemask_epi8(is('<'))),
        static_cast<uint32_t>(_mm_movemask_epi8(c)),
    };
}

[[gnu::always_inline]] inline BlockClasses classify_block(char const* p)
{
    __m128i const c = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
    return classify_block_with(c, block_name_bits(c));
}

#endif

}
