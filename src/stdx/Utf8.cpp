#include "stdx/Utf8.h"

#include "stdx/Panic.h"

#include <cstdint>
#include <cstring>

namespace quarvel::stdx {

namespace {

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence at `offset`, 0 when there is none.
// The allowed second bytes follow the table of well-formed sequences in the Unicode standard.
size_t sequence_length(std::string_view text, size_t offset)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data()) + offset;
    size_t const available = text.size() - offset;
    unsigned char const lead = bytes[0];
    if (lead < 0x80)
        return 1;

    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }

    if (available < length)
        return 0;
    if (bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!is_continuation(bytes[i]))
            return 0;
    }
    return length;
}

}

bool is_valid_utf8(std::string_view text)
{
    size_t offset = 0;
    size_t const size = text.size();
    while (offset < size) {
        // Skip runs of ASCII eight bytes at a time.
        if (size - offset >= 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + offset, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                offset += 8;
                continue;
            }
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
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
        code_point = 0xFFFD;
    auto put = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (code_point < 0x80) {
        put(code_point);
    } else if (code_point < 0x800) {
        put(0xC0 | (code_point >> 6));
        put(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        put(0xE0 | (code_point >> 12));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    } else {
        put(0xF0 | (code_point >> 18));
        put(0x80 | ((code_point >> 12) & 0x3F));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    }
}

std::string replace_invalid_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t offset = 0;
    while (offset < text.size()) {
        if (auto decoded = decode_utf8(text, offset)) {
            out.append(text.substr(offset, decoded->length));
            offset += decoded->length;
        } else {
            out += "\xEF\xBF\xBD";
            ++offset;
        }
    }
    return out;
}

size_t count_code_points(std::string_view text)
{
    size_t count = 0;
    for (char c : text) {
        if (!is_continuation(static_cast<unsigned char>(c)))
            ++count;
    }
    return count;
}

size_t code_point_offset(std::string_view text, size_t index)
{
    size_t seen = 0;
    for (size_t offset = 0; offset < text.size(); ++offset) {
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
