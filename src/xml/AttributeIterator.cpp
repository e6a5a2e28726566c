#include "xml/AttributeIterator.h"

#include "stdx/Bytes.h"
#include "xml/Scan.h"

#include <cstring>
#include <optional>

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

// Classes the bytes of a tag; notes '<' and bytes above 0x7F anywhere.
struct TagClassifier {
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
    LaneClasses classify_at(char const* p) { return classify(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p))); }

    // Bytes `begin` to `end` of the tag at p, as bits from 0: 8 <= end - begin <= 64, or fewer
    // after the first 16 bytes. Loads stay inside the tag: the last one ends at `end` and
    // overlaps the one before.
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

// 8 to 64 bytes.
TagClasses<uint64_t> classify_tag(char const* p, size_t n, uint64_t)
{
    TagClassifier classifier;
    WordClasses const c = classifier.range(p, 0, n);
    return { c.quote, c.equals, c.space, c.name, _mm_movemask_epi8(classifier.less) != 0, _mm_movemask_epi8(classifier.high) != 0 };
}

__extension__ using WideWord = unsigned __int128;

// 65 to 128 bytes.
TagClasses<WideWord> classify_tag(char const* p, size_t n, WideWord)
{
    TagClassifier classifier;
    WordClasses const low = classifier.range(p, 0, 64);
    WordClasses const high = classifier.range(p, 64, n);
    auto join = [](uint64_t low_word, uint64_t high_word) { return static_cast<WideWord>(low_word) | static_cast<WideWord>(high_word) << 64; };
    return { join(low.quote, high.quote), join(low.equals, high.equals), join(low.space, high.space), join(low.name, high.name),
        _mm_movemask_epi8(classifier.less) != 0, _mm_movemask_epi8(classifier.high) != 0 };
}

template<typename Word>
struct UsualShape {
    Word name_starts;
    Word equals;
    Word closing_quotes;
};

// The masks of a tag of the usual shape; none for any other tag.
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

}
#endif

bool AttributeIterator::start_masks()
{
#if defined(__SSE2__)
    size_t const n = m_raw.size();
    TagClasses<uint64_t> const classes = classify_tag(m_raw.data(), n, uint64_t {});
    m_ascii = classes.high ? Ascii::No : Ascii::Yes;
    std::optional<UsualShape<uint64_t>> const shape = usual_shape(classes, n);
    if (!shape)
        return false;
    m_masks = { shape->name_starts, shape->equals, shape->closing_quotes };
    return true;
#else
    return false;
#endif
}

bool AttributeIterator::start_wide_masks()
{
#if defined(__SSE2__)
    size_t const n = m_raw.size();
    TagClasses<WideWord> const classes = classify_tag(m_raw.data(), n, WideWord {});
    m_ascii = classes.high ? Ascii::No : Ascii::Yes;
    std::optional<UsualShape<WideWord>> const shape = usual_shape(classes, n);
    if (!shape)
        return false;
    auto split = [](WideWord bits) { return WideBits { static_cast<uint64_t>(bits), static_cast<uint64_t>(bits >> 64) }; };
    m_wide_masks = { split(shape->name_starts), split(shape->equals), split(shape->closing_quotes) };
    return true;
#else
    return false;
#endif
}

void AttributeIterator::start()
{
    size_t const n = m_raw.size();
    if (n >= 8 && n <= 64 && start_masks())
        m_walk = Walk::Masks;
    else if (n > 64 && n <= 128 && start_wide_masks())
        m_walk = Walk::WideMasks;
    else
        m_walk = Walk::Bytes;
    m_pos = 0;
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
            return next_from_masks(m_masks, out);
    }
    if (m_walk == Walk::WideMasks)
        return next_from_masks(m_wide_masks, out);
    return next_from_bytes(out);
}

bool AttributeIterator::fail(size_t offset, std::string_view message, std::string_view name)
{
    m_failed = true;
    Rare& more = rare();
    more.error_offset = offset;
    more.error.assign(message);
    more.error.append(name);
    return false;
}

AttributeIterator::Rare& AttributeIterator::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

bool AttributeIterator::remember_by_bytes(std::string_view name)
{
    size_t const inline_count = m_seen_count < inline_names ? m_seen_count : inline_names;
    for (size_t i = 0; i < inline_count; ++i) {
        SeenName const& seen = m_seen_inline[i];
        if (seen.size == name.size() && stdx::same_short_bytes(seen.data, name.data(), name.size()))
            return false;
    }
    if (m_seen_count < inline_names) {
        m_seen_inline[m_seen_count++] = { name.data(), name.size() };
        return true;
    }
    ++m_seen_count;
    return rare().seen_more.insert(name).second;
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
