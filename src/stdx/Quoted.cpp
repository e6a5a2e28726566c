/*
 * Builds the quoted text in one pass over the bytes, with short escapes for common characters and
 * a hexadecimal form for other control characters.
 */
#include "stdx/Quoted.h"

#include <cstdio>

namespace quarvel::stdx {

std::string quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            // The cast keeps bytes from 0x80 up, as in UTF-8, out of this branch where char is
            // signed.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out.append(buffer);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

}
