/*
 * Turns attribute text into numbers and a float back into text. Each parser takes the whole string
 * or returns nothing. The percentage and universal measure parsers strip their suffix, bar a plus
 * sign and an exponent, and hand the rest to the decimal parser. The twips parser tries an
 * unsigned integer first and falls back to a universal measure.
 */
#include "docx/elements/table/MeasureText.h"

#include "docx/core/SimpleTypes.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quarvel::docx {

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the longest prefix that has the shape of a decimal number; 0 when none.
static size_t decimal_prefix(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point count together, so "5." and ".5" have the shape of a
    // number while "." and "-" do not.
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // An exponent is taken only with at least one digit. For "2e+" the prefix stops at length
        // 1, short of the whole text, so parse_decimal_text rejects it.
        size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        size_t exponent_digits = exponent;
        while (exponent_digits < text.size() && is_digit(text[exponent_digits]))
            ++exponent_digits;
        if (exponent_digits > exponent)
            i = exponent_digits;
    }
    return i;
}

std::optional<double> parse_decimal_text(std::string_view text)
{
    // The shape is checked first because from_chars would also accept words such as "inf" and
    // "nan".
    if (text.empty() || decimal_prefix(text) != text.size())
        return std::nullopt;
    // from_chars takes no leading "+".
    if (text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A well-formed number outside the range of a double, such as "1e999", ends here through the
    // error code.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parse_universal_measure(std::string_view text)
{
    struct Unit {
        std::string_view suffix;
        double twips;
    };
    // Twips per unit. An inch is 1440 twips and 25.4 mm, so "1mm" is about 56.69 and "12pt" is
    // 240.
    static constexpr Unit units[] = {
        { "mm", 1440.0 / 25.4 }, { "cm", 1440.0 / 2.54 }, { "in", 1440.0 }, { "pt", 20.0 }, { "pc", 240.0 }, { "pi", 240.0 },
    };
    // Two letters of suffix need at least one character in front of them.
    if (text.size() < 3)
        return std::nullopt;
    std::string_view suffix = text.substr(text.size() - 2);
    for (auto const& unit : units) {
        if (suffix != unit.suffix)
            continue;
        std::string_view number = text.substr(0, text.size() - 2);
        // The standard's form: an optional minus, digits, an optional fraction.
        if (number.find_first_of("+eE") != std::string_view::npos)
            return std::nullopt;
        auto value = parse_decimal_text(number);
        if (!value)
            return std::nullopt;
        return *value * unit.twips;
    }
    return std::nullopt;
}

std::optional<uint32_t> parse_twips_measure(std::string_view text)
{
    constexpr uint32_t largest = std::numeric_limits<uint32_t>::max();
    if (auto number = parse_unsigned_decimal(text, largest))
        return static_cast<uint32_t>(*number);
    auto measure = parse_universal_measure(text);
    if (!measure || *measure < 0)
        return std::nullopt;
    // Rounding and the cap come before the cast, which is undefined for a double beyond the range
    // of uint32_t. "1mm" gives 57, and a huge measure gives the largest value.
    return static_cast<uint32_t>(std::fmin(std::round(*measure), static_cast<double>(largest)));
}

std::optional<double> parse_percentage(std::string_view text)
{
    if (text.size() < 2 || text.back() != '%')
        return std::nullopt;
    std::string_view number = text.substr(0, text.size() - 1);
    if (number.find_first_of("+eE") != std::string_view::npos)
        return std::nullopt;
    // A leading minus still passes, so "-5%" gives -5; callers must allow for negative
    // percentages.
    return parse_decimal_text(number);
}

std::string number_text(float value)
{
    if (!std::isfinite(value))
        return "0";
    // The shortest digits that read back as the same float, then laid out without an
    // exponent: 1e20 comes out as a 1 and twenty zeros.
    char text[32];
    // This format has one digit before the point and a signed exponent: 12.5 becomes "1.25e+01".
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (result.ec != std::errc())
        return "0";
    std::string_view scientific(text, static_cast<size_t>(result.ptr - text));
    size_t e = scientific.find('e');
    bool negative = scientific[0] == '-';
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (is_digit(c))
            digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponent_text = scientific.substr(e + 1);
    // As above, from_chars refuses a leading plus, which to_chars writes for exponents of zero and
    // up.
    if (exponent_text[0] == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The value is 0.digits times ten to the power of `point`.
    int point = exponent + 1;
    // 12.5 has digits 125 and point 2, giving "12.5". 0.05 has digits 5 and point -1, giving "0."
    // with one zero and the 5. 5000 has digits 5 and point 4, so three zeros follow.
    std::string plain;
    if (negative)
        plain.push_back('-');
    if (point <= 0) {
        plain.append("0.");
        plain.append(static_cast<size_t>(-point), '0');
        plain.append(digits);
    } else if (static_cast<size_t>(point) >= digits.size()) {
        plain.append(digits);
        plain.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        plain.append(digits, 0, static_cast<size_t>(point));
        plain.push_back('.');
        plain.append(digits, static_cast<size_t>(point));
    }
    return plain;
}

}
