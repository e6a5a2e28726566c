/*
 * Reads the attributes of one start tag either from bit masks or byte by byte. The first next() or
 * is_ascii() call runs start(), which picks the walk by the size of the list and, where masks are
 * possible, by its shape. Both walks record each name through remember() to find duplicates, and
 * both report problems through fail(). A masks walk that fails switches to the byte walk, whose
 * m_failed test then ends every later call.
 */
#include "xml/AttributeIterator.h"

#include "stdx/Bytes.h"
#include "xml/Scan.h"
#include "xml/TagClasses.h"

#include <cstring>
#include <optional>

namespace quarvel::xml {

#if defined(__SSE2__)
namespace {

using scan::TagClasses;
using scan::TagClassifier;
using scan::UsualShape;
using scan::WideWord;
using scan::WordClasses;
using scan::usual_shape;

// 8 to 64 bytes.
TagClasses<uint64_t> classify_tag(char const* p, size_t n, uint64_t)
{
    TagClassifier classifier;
    WordClasses const c = classifier.range(p, 0, n);
    return { c.quote, c.equals, c.space, c.name, _mm_movemask_epi8(classifier.less) != 0, _mm_movemask_epi8(classifier.high) != 0 };
}

// 65 to 128 bytes.
TagClasses<WideWord> classify_tag(char const* p, size_t n, WideWord)
{
    TagClassifier classifier;
    // One classifier runs over both halves, so its less and high flags cover the whole tag when
    // they are read at the end.
    WordClasses const low = classifier.range(p, 0, 64);
    WordClasses const high = classifier.range(p, 64, n);
    // Bit i of the second half stands for byte 64 + i: byte 70 is bit 6 of the high word and bit
    // 70 of the joined one.
    auto join = [](uint64_t low_word, uint64_t high_word) { return static_cast<WideWord>(low_word) | static_cast<WideWord>(high_word) << 64; };
    return { join(low.quote, high.quote), join(low.equals, high.equals), join(low.space, high.space), join(low.name, high.name),
        _mm_movemask_epi8(classifier.less) != 0, _mm_movemask_epi8(classifier.high) != 0 };
}

}
#endif

bool AttributeIterator::start_masks()
{
#if defined(__SSE2__)
    size_t const n = m_raw.size();
    TagClasses<uint64_t> const classes = classify_tag(m_raw.data(), n, uint64_t {});
    // Set before the shape is checked, so is_ascii() has its answer even when the tag falls back
    // to the byte walk.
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
    // The size is tested first, since the classifiers take only these ranges. The 6 bytes of `
    // a="1"` go straight to the byte walk, 64 bytes fit the single word, 65 need the wide one, and
    // 129 are walked by bytes again.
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
    // next_from_masks does not look at m_failed, so without this switch the next call would go on
    // with the attribute after the bad one.
    m_walk = Walk::Bytes;
    // The caller comes here for a bad first byte or a repeated name; testing the byte again tells
    // which of the two it was.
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
        // For 20 bytes this load covers bytes 4 to 19 and the loop adds bytes 0 to 15. For 32
        // bytes it covers 16 to 31 and the loop again runs once.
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
    // Outside the first-call branch because next() sends each call of a wide walk through here,
    // while it serves the single-word masks itself.
    if (m_walk == Walk::WideMasks)
        return next_from_masks(m_wide_masks, out);
    return next_from_bytes(out);
}

// Returns false so that callers can return its result directly. The text is copied into Rare, so
// the view from error() holds until the iterator ends or another error replaces it.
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
        m_rare = new Rare;
    return *m_rare;
}

void AttributeIterator::drop_rare()
{
    delete m_rare;
    m_rare = nullptr;
}

// Reached when the name's bit was already set, which may be mere coincidence, or when the inline
// array is full; only comparing the bytes settles it.
bool AttributeIterator::remember_by_bytes(std::string_view name)
{
    // m_seen_count goes on past the array, so it is capped here. With ten different names, eight
    // are compared inline and the last two are in seen_more.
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
    // Only the first attribute may stand at the very start of the list. After that m_pos is just
    // past a closing quote, so `a="1"b="2"` fails at the b.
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
    // Stopping at '<' as well as the quote finds both errors in one scan. The other kind of quote
    // is plain text: 'x"y' has the value x"y.
    char const* const value_end = scan::find_any_of(value_begin, end, quote, '<');
    if (value_end == end)
        return fail(offset(p), "unterminated value of attribute: ", name);
    if (*value_end == '<')
        return fail(offset(value_end), "'<' in the value of attribute: ", name);

    // The name is recorded only once its attribute is complete, so a malformed repeat is reported
    // for its syntax and not as a duplicate.
    if (!remember(name))
        return fail(offset(name_begin), "duplicate attribute: ", name);

    // The position and `out` change only on success; after an error `out` still holds what the
    // caller had in it.
    m_pos = offset(value_end) + 1;
    out.name = name;
    out.value = std::string_view(value_begin, offset(value_end) - offset(value_begin));
    out.quote = quote;
    return true;
}

}
