#pragma once

#include "stdx/AsciiCase.h"

namespace quarvel::html {

using stdx::ascii_lower;

// The blanks of HTML and CSS: space, tab, line feed, carriage return and form feed.
inline bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}
