#include "rendering/fonts/FontNames.h"

#include "stdx/Utf8.h"

#include <unicode/uchar.h>

namespace quarvel::rendering {

std::string lower_font_name(std::string_view name)
{
    std::string lower;
    lower.reserve(name.size());
    if (!stdx::is_valid_utf8(name)) {
        for (char c : name)
            lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        return lower;
    }
    size_t offset = 0;
    while (offset < name.size()) {
        auto decoded = stdx::decode_utf8(name, offset);
        char32_t c = decoded->code_point;
        offset += decoded->length;
        if (c < 0x80) {
            lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
            continue;
        }
        if (c == 0x130) {
            // Capital I with dot above lowers to "i" and a combining dot.
            stdx::append_utf8(lower, U'i');
            stdx::append_utf8(lower, 0x307);
            continue;
        }
        stdx::append_utf8(lower, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return lower;
}

}
