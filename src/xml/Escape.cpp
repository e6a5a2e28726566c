/*
 * Converts between plain text and its escaped XML form. append_escaped_text copies stretches of
 * valid text whole, replaces the five markup characters and drops what XML cannot hold. In the
 * other direction unescape_pieces splits the input into plain runs and expanded references and
 * passes them to a sink. The appending, measuring and buffer-writing functions differ only in that
 * sink, so the size from unescaped_size matches what unescape_into writes.
 */
#include "xml/Escape.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quarvel::xml {

namespace {

// ASCII bytes copied as they are in text.
constexpr std::array<bool, 128> plain_ascii = [] {
    std::array<bool, 128> table {};
    // The control characters below 0x20 stay false from the initialisation, apart from the three
    // white space ones set next; 0x7F counts as plain.
    for (unsigned c = 0x20; c < 0x80; ++c)
        table[c] = true;
    table['\t'] = table['\n'] = table['\r'] = true;
    table['&'] = table['<'] = table['>'] = table['"'] = table['\''] = false;
    return table;
}();

std::string_view replacement_for(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    // Only control characters get here from append_escaped_text, and appending the empty view
    // drops them.
    default:
        return {};
    }
}

bool is_continuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence that starts at `i` with a byte >= 0x80; 0 when
// there is none.
size_t utf8_sequence_length(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
    size_t const left = text.size() - i;
    uint8_t const lead = byte(0);
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
    // must take one byte. In each branch `left` is tested before the following bytes are read.
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && is_continuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !is_continuation(byte(1)) || !is_continuation(byte(2)))
            return 0;
        if (lead == 0xE0 && byte(1) < 0xA0)
            return 0; // overlong
        if (lead == 0xED && byte(1) > 0x9F)
            return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !is_continuation(byte(1)) || !is_continuation(byte(2)) || !is_continuation(byte(3)))
            return 0;
        if (lead == 0xF0 && byte(1) < 0x90)
            return 0; // overlong
        if (lead == 0xF4 && byte(1) > 0x8F)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

// Keeps references such as &#0; or &#xD800; from being expanded into characters XML does not
// allow.
bool is_xml_char(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a value up to 0x10FFFF, which expand_reference has checked. For example 0x20AC takes the
// three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

int digit_value(char c, unsigned base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The reference that starts with the '&' at the front of `at`: its length, with its
// expansion appended to `out`; 0 (nothing appended) when it is not one to expand.
size_t expand_reference(std::string& out, std::string_view at)
{
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities { {
        { "&amp;", '&' },
        { "&lt;", '<' },
        { "&gt;", '>' },
        { "&quot;", '"' },
        { "&apos;", '\'' },
    } };
    // Makes at[1] and at[2] readable below; no reference is shorter than this anyway.
    if (at.size() < 3)
        return 0;
    if (at[1] != '#') {
        for (auto const& [entity, c] : entities) {
            // The names include the ';', so "&amp" without it is not expanded.
            if (at.starts_with(entity)) {
                out.push_back(c);
                return entity.size();
            }
        }
        return 0;
    }

    // Only a lower-case 'x' means hexadecimal. "&#X41;" is read as decimal, finds no digit and is
    // refused.
    unsigned const base = at[2] == 'x' ? 16 : 10;
    size_t i = base == 16 ? 3 : 2;
    size_t const digits_begin = i;
    uint32_t value = 0;
    for (; i < at.size(); ++i) {
        int const digit = digit_value(at[i], base);
        if (digit < 0)
            break;
        value = value * base + static_cast<uint32_t>(digit);
        // Tested after each digit, so the value before a multiplication is at most 0x10FFFF and
        // cannot overflow 32 bits however many digits follow.
        if (value > 0x10FFFF)
            return 0;
    }
    // For "&#x41;" the digits run from 3 to 5, where the ';' stands, and the length returned is 6.
    // No digits, or an end before the ';', means no reference.
    if (i == digits_begin || i == at.size() || at[i] != ';' || !is_xml_char(value))
        return 0;
    append_utf8(out, value);
    return i + 1;
}

}

// Moves a wanted cut back to where append_escaped_text would begin a step, so that both parts
// escaped separately give the same output as the whole. With the bytes 61 E2 82 AC, a cut at 3
// becomes 1. The result can be 0 for a cut inside the first sequence, which a caller working in
// chunks must expect.
size_t escape_cut(std::string_view plain, size_t at)
{
    if (at >= plain.size())
        return plain.size();
    // A byte that cannot continue a sequence starts a step; a continuation byte may belong to
    // a sequence led from up to three bytes before, which is cut before its lead instead.
    if (!is_continuation(static_cast<uint8_t>(plain[at])))
        return at;
    for (size_t back = 1; back <= 3 && back <= at; ++back) {
        if (static_cast<uint8_t>(plain[at - back]) >= 0xC0)
            return at - back;
    }
    // With no lead in reach this is a stray continuation byte, which is dropped by itself, so
    // cutting before it splits nothing.
    return at;
}

void append_escaped_text(std::string& out, std::string_view plain)
{
    size_t const n = plain.size();
    size_t run = 0; // start of the stretch not yet copied
    size_t i = 0;
    // Copies from `run` up to `i`, so it has to be called before `i` moves past the byte to be
    // replaced or dropped; `run` is then set after that byte.
    auto flush = [&] { out.append(plain.data() + run, i - run); };

    while (i < n) {
        auto const c = static_cast<uint8_t>(plain[i]);
        if (c < 0x80) {
            if (plain_ascii[c]) {
                ++i;
                continue;
            }
            flush();
            out.append(replacement_for(static_cast<char>(c))); // controls: nothing
            run = ++i;
            continue;
        }
        size_t const length = utf8_sequence_length(plain, i);
        // EF BF BE and EF BF BF are well-formed UTF-8 for U+FFFE and U+FFFF, but XML does not
        // allow these characters.
        bool const noncharacter = length == 3 && c == 0xEF && static_cast<uint8_t>(plain[i + 1]) == 0xBF
            && static_cast<uint8_t>(plain[i + 2]) >= 0xBE;
        if (length == 0 || noncharacter) {
            flush();
            // A malformed sequence loses one byte and the scan resumes at the next, so C3 41 still
            // keeps its 'A'.
            i += length == 0 ? 1 : length;
            run = i;
            continue;
        }
        i += length;
    }
    flush();
}

// Only the double quote is replaced. '&' and '<' pass unchanged, so references already in `stored`
// are not escaped twice, and the result suits a value in double quotes only.
void append_attribute_value(std::string& out, std::string_view stored)
{
    size_t run = 0;
    for (;;) {
        size_t const quote = stored.find('"', run);
        if (quote == std::string_view::npos)
            break;
        out.append(stored.data() + run, quote - run);
        out.append("&quot;");
        run = quote + 1;
    }
    out.append(stored.data() + run, stored.size() - run);
}

namespace {

// The expansion of `raw`, piece by piece: its runs of plain text and each reference's
// expansion, in order.
template<typename Sink>
void unescape_pieces(std::string_view raw, Sink&& sink)
{
    // Reused for each reference, so a piece is valid only during the sink call that receives it.
    std::string expansion;
    size_t amp = raw.find('&');
    size_t run = 0;
    while (amp != std::string_view::npos) {
        sink(raw.substr(run, amp - run));
        expansion.clear();
        size_t const length = expand_reference(expansion, raw.substr(amp));
        // An '&' that starts no reference is kept as text and the search goes on right behind it:
        // "&&lt;" gives "&<". Expanded text is not searched again, so "&amp;lt;" gives "&lt;".
        if (length == 0) {
            sink(std::string_view("&"));
            run = amp + 1;
        } else {
            sink(std::string_view(expansion));
            run = amp + length;
        }
        amp = raw.find('&', run);
    }
    sink(raw.substr(run));
}

}

void append_unescaped(std::string& out, std::string_view raw)
{
    unescape_pieces(raw, [&](std::string_view piece) { out.append(piece); });
}

size_t unescaped_size(std::string_view raw)
{
    size_t size = 0;
    unescape_pieces(raw, [&](std::string_view piece) { size += piece.size(); });
    return size;
}

// `out` needs room for unescaped_size(raw) bytes. No terminating zero is written; the return value
// is the number of bytes stored.
size_t unescape_into(char* out, std::string_view raw)
{
    char* at = out;
    unescape_pieces(raw, [&](std::string_view piece) {
        // Adjacent references give empty pieces, and an empty view may hold a null pointer, which
        // memcpy must not be given.
        if (!piece.empty())
            std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    });
    return static_cast<size_t>(at - out);
}

std::string unescape(std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos)
        return std::string(raw);
    std::string out;
    // An expansion is shorter than its reference, so the input size is enough and the string does
    // not grow again.
    out.reserve(raw.size());
    append_unescaped(out, raw);
    return out;
}

}
