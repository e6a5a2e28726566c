/*
 * Builds an upper-case Roman numeral by repeatedly taking the largest value that still fits.
 */
#include "docx/style/Roman.h"

#include <string_view>

namespace quarvel::docx {

std::optional<std::string> format_roman(uint64_t number)
{
    if (number == 0 || number >= 4000)
        return std::nullopt;
    struct Numeral {
        uint64_t value;
        std::string_view text;
    };
    // Values must fall, with pairs such as CM between the single letters: 1994 gives M, CM, XC,
    // IV. Without CM, 900 would become DCCCC.
    static constexpr Numeral numerals[] = {
        { 1000, "M" }, { 900, "CM" }, { 500, "D" }, { 400, "CD" }, { 100, "C" }, { 90, "XC" }, { 50, "L" },
        { 40, "XL" }, { 10, "X" }, { 9, "IX" }, { 5, "V" }, { 4, "IV" }, { 1, "I" },
    };
    std::string result;
    for (auto const& numeral : numerals) {
        while (number >= numeral.value) {
            result.append(numeral.text);
            number -= numeral.value;
        }
    }
    return result;
}

}
