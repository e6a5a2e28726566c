#include "stdx/Utf8.h"

#include "stdx/Panic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quarvel::stdx {

namespace {

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// What a lead byte allows: the length of its sequence and the range of its second byte
// (the table of well-formed sequences in the Unicode standard); length 0 for a byte that
// starts no sequence.
struct LeadByte {
    size_t length { 0 };
    unsigned char low { 0x80 };
    unsigned char high { 0xBF };
};

LeadByte lead_byte(unsigned char lead)
{
    if (lead < 0x80)
        return { 1 };
    if (lead >= 0xC2 && lead <= 0xDF)
        return { 2 };
    if (lead >= 0xE0 && lead <= 0xEF)
        return { 3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80), static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF) }; // overlong, surrogates
    if (lead >= 0xF0 && lead <= 0xF4)
        return { 4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80), static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF) }; // overlong, above U+10FFFF
    return {};
}

// How many bytes from `offset` on follow the rules of the sequence the byte there starts, at
// most the sequence's length: the sequence is well-formed when that is its whole length.
size_t matching_prefix(std::string_view text, size_t offset, LeadByte lead)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data()) + offset;
    size_t const available = std::min(text.size() - offset, lead.length);
    if (available < 2 || lead.length < 2)
        return std::min<size_t>(available, 1);
    if (bytes[1] < lead.low || bytes[1] > lead.high)
        return 1;
    size_t matched = 2;
    while (matched < available && is_continuation(bytes[matched]))
        ++matched;
    return matched;
}

// Length of the well-formed sequence at `offset`, 0 when there is none.
size_t sequence_length(std::string_view text, size_t offset)
{
    auto lead = lead_byte(static_cast<unsigned char>(text[offset]));
    if (lead.length == 0)
        return 0;
    if (lead.length == 1)
        return 1;
    return matching_prefix(text, offset, lead) == lead.length ? lead.length : 0;
}

}

bool is_valid_utf8(std::string_view text)
{
    size_t offset = 0;
    size_t const size = text.size();
    while (offset < size) {
        // Skip runs of ASCII sixteen, then eight bytes at a time.
        while (size - offset >= 16) {
            uint64_t first;
            uint64_t second;
            std::memcpy(&first, text.data() + offset, sizeof first);
            std::memcpy(&second, text.data() + offset + 8, sizeof second);
            if (((first | second) & 0x8080808080808080ull) != 0)
                break;
            offset += 16;
        }
        // The blocks may have taken the text to its very end.
        if (offset == size)
            break;
        if (size - offset >= 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + offset, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                offset += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        size_t length = sequence_length(text, offset);
        if (length == 0)
            return false;
        offset += length;
    }
    return true;
}

std::optional<DecodedCodePoint> decode_utf8(std::string_view text, size_t offset)
{
    if (offset >= text.size())
        return std::nullopt;
    size_t length = sequence_length(text, offset);
    if (length == 0)
        return std::nullopt;

    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data()) + offset;
    static constexpr unsigned char lead_mask[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
    char32_t code_point = bytes[0] & lead_mask[length];
    for (size_t i = 1; i < length; ++i)
        code_point = code_point << 6 | (bytes[i] & 0x3F);
    return DecodedCodePoint { code_point, length };
}

void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
        return;
    }
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
        code_point = 0xFFFD;
    char bytes[4];
    size_t length;
    if (code_point < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
        length = 2;
    } else if (code_point < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (code_point >> 18));
        length = 4;
    }
    for (size_t i = 1; i < length; ++i)
        bytes[i] = static_cast<char>(0x80 | ((code_point >> (6 * (length - 1 - i))) & 0x3F));
    out.append(bytes, length);
}

std::string to_valid_utf8(std::string_view text)
{
    if (is_valid_utf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    size_t offset = 0;
    while (offset < text.size()) {
        size_t length = sequence_length(text, offset);
        if (length != 0) {
            out.append(text.substr(offset, length));
            offset += length;
            continue;
        }
        // The maximal subpart: the lead byte and the bytes that could still have continued it.
        auto lead = lead_byte(static_cast<unsigned char>(text[offset]));
        append_utf8(out, 0xFFFD);
        offset += lead.length == 0 ? 1 : matching_prefix(text, offset, lead);
    }
    return out;
}

std::string utf16_to_utf8(std::string_view bytes, ByteOrder order)
{
    auto unit_at = [&](size_t offset) {
        auto first = static_cast<unsigned char>(bytes[offset]);
        auto second = static_cast<unsigned char>(bytes[offset + 1]);
        return order == ByteOrder::LittleEndian ? static_cast<char16_t>(first | second << 8) : static_cast<char16_t>(first << 8 | second);
    };
    std::string out;
    out.reserve(bytes.size());
    size_t offset = 0;
    while (offset + 1 < bytes.size()) {
        char16_t unit = unit_at(offset);
        offset += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && offset + 1 < bytes.size()) {
            char16_t low = unit_at(offset);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                offset += 2;
                append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // append_utf8 turns a lone surrogate into U+FFFD.
        append_utf8(out, unit);
    }
    if (offset < bytes.size())
        append_utf8(out, 0xFFFD);
    return out;
}

namespace {

// Texts are read eight bytes at a time: a paragraph may hold tens of megabytes.
constexpr uint64_t high_bits = 0x8080808080808080ull;

uint64_t word_at(char const* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The code points that start in eight bytes: those that are no continuation byte (10xxxxxx,
// its high bit set and the next one clear).
size_t starts_in(uint64_t word)
{
    // One bit in each byte's lowest place for a continuation byte, summed by one multiply
    // (no population-count instruction is assumed).
    uint64_t const continuations = (word & high_bits & ~(word << 1)) >> 7;
    return 8 - static_cast<size_t>((continuations * 0x0101010101010101ull) >> 56);
}

}

size_t count_code_points(std::string_view text)
{
    size_t count = 0;
    size_t offset = 0;
    for (; offset + 8 <= text.size(); offset += 8)
        count += starts_in(word_at(text.data() + offset));
    for (; offset < text.size(); ++offset) {
        if (!is_continuation(static_cast<unsigned char>(text[offset])))
            ++count;
    }
    return count;
}

size_t character_boundary(std::string_view text, size_t limit)
{
    limit = std::min(limit, text.size());
    while (limit > 0 && limit < text.size() && is_continuation(static_cast<unsigned char>(text[limit])))
        --limit;
    return limit;
}

size_t code_point_offset(std::string_view text, size_t index)
{
    size_t seen = 0;
    size_t offset = 0;
    // Whole words before the one where code point `index` starts.
    for (; offset + 8 <= text.size(); offset += 8) {
        size_t const starts = starts_in(word_at(text.data() + offset));
        if (seen + starts > index)
            break;
        seen += starts;
    }
    for (; offset < text.size(); ++offset) {
        if (is_continuation(static_cast<unsigned char>(text[offset])))
            continue;
        if (seen == index)
            return offset;
        ++seen;
    }
    return text.size();
}

void remove_char_range(std::string& text, size_t start, size_t end)
{
    if (start > end)
        panic("start must be <= end, but got " + std::to_string(start) + ".." + std::to_string(end));
    size_t const from = code_point_offset(text, start);
    size_t const to = from + code_point_offset(std::string_view(text).substr(from), end - start);
    text.erase(from, to - from);
}

}
