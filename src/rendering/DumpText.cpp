/*
 * Formats lengths and borders as short, locale-independent text, a border's width taking the same
 * number form.
 */
#include "rendering/DumpText.h"

#include <charconv>
#include <cmath>

namespace quarvel::rendering {

std::string dump_number(float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The longest float needs 43 characters: sign, 39 digits, point, two decimals.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    // The point stops the loop: "100.00" becomes "100.", not "1".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // For example, -0.001 is written "-0.00" and stripped to "-0".
    if (text == "-0")
        text = "0";
    return text;
}

std::string dump_border(std::optional<FramedBorder> const& side)
{
    return side ? stdx::concat({ dump_number(side->width), " ", stdx::color_to_hex(side->color) }) : std::string("-");
}

}
