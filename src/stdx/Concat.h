#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quarvel::stdx {

// The pieces joined into one text, sized once (and clear of GCC 12's false -Wrestrict on
// "text" + std::string).
inline std::string concat(std::initializer_list<std::string_view> pieces)
{
    size_t size = 0;
    for (auto piece : pieces)
        size += piece.size();
    std::string text;
    text.reserve(size);
    for (auto piece : pieces)
        text.append(piece);
    return text;
}

}
