/*
 * Upper-cases UTF-8 text by one of two routes: a byte loop for ASCII or malformed input, ICU's
 * root-locale mapping for the rest.
 */
#include "rendering/text/CaseMapping.h"

#include "stdx/Utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quarvel::rendering {

namespace {

std::string ascii_upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool is_ascii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}

std::string upper_case(std::string_view text)
{
    // Malformed text must not reach fromUTF8, which would replace bad sequences with U+FFFD; the
    // byte loop leaves bytes from 0x80 up unchanged.
    if (is_ascii(text) || !stdx::is_valid_utf8(text))
        return ascii_upper(text);
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toUpper(icu::Locale::getRoot());
    std::string upper;
    unicode.toUTF8String(upper);
    return upper;
}

}
