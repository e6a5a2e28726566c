#pragma once

#include "stdx/Utf8.h"

#include <string>
#include <string_view>

namespace quarvel::stdx {

// Text in a code of one byte a character whose bytes below 0x80 are ASCII, as UTF-8;
// `high_half` holds the code points of the bytes 0x80 to 0xFF.
template<typename CodePoint>
std::string decode_single_byte(std::string_view bytes, CodePoint const (&high_half)[128])
{
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text.push_back(c);
        else
            append_utf8(text, static_cast<char32_t>(high_half[byte - 0x80]));
    }
    return text;
}

}
