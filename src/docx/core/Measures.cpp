/*
 * Turns attribute text into lengths and numbers, and floats back into text. Two strict readers
 * carry the rest: one takes whole numbers within a range, the other takes a number with a unit and
 * yields points. A measure is tried as a plain number first and only then as a number with a unit,
 * whose points are scaled to the target unit and rounded. Readers report text they do not accept
 * as an empty optional, and nothing is kept between calls.
 */
#include "docx/core/Measures.h"

#include <charconv>
#include <string>
#include <cmath>
#include <limits>
#include <type_traits>

namespace quarvel::docx {

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<double> universal_measure_points(std::string_view text, Sign sign)
{
    // The shortest text that can pass is one digit and a two-letter unit, so the two substr calls
    // below never run past the start.
    if (text.size() < 3)
        return std::nullopt;
    std::string_view unit = text.substr(text.size() - 2);
    std::string_view number = text.substr(0, text.size() - 2);
    double points_per_unit = 0;
    if (unit == "pt")
        points_per_unit = 1;
    else if (unit == "in")
        points_per_unit = 72;
    else if (unit == "pc" || unit == "pi")
        points_per_unit = 12;
    else if (unit == "cm")
        points_per_unit = 72 / 2.54;
    else if (unit == "mm")
        points_per_unit = 72 / 25.4;
    else
        return std::nullopt;

    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading "+". With
    // Sign::Positive even "-0pt" is refused.
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        if (negative && sign != Sign::Any)
            return std::nullopt;
        number.remove_prefix(1);
    }
    // Digits with at most one point, and at least one digit.
    size_t digits = 0;
    // Checking the characters first keeps out forms from_chars would take by itself, such as "inf"
    // or a second minus sign as in "+-5pt".
    size_t points = 0;
    for (char c : number) {
        if (is_digit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    double value = 0;
    // The end pointer must reach the end of the number, so a partly read text never counts as a
    // value.
    auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return (negative ? -value : value) * points_per_unit;
}

// `max` must be at least 9, because `max - digit` is unsigned and would wrap for a larger digit.
std::optional<uint64_t> read_unsigned_number(std::string_view text, uint64_t max)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c))
            return std::nullopt;
        auto digit = static_cast<uint64_t>(c - '0');
        // Tests value * 10 + digit <= max without computing the product, which could overflow.
        // With max 255 and value 25, digit 5 gives 250 / 10 = 25 and passes, while digit 6 gives
        // 249 / 10 = 24 and is refused.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Splits on the sign and reads the magnitude as unsigned. `max` must not be negative, since it is
// cast to unsigned for the limit.
std::optional<int64_t> read_whole_number(std::string_view text, Sign sign, int64_t min, int64_t max)
{
    bool negative = !text.empty() && text[0] == '-';
    if (!negative) {
        auto value = read_unsigned_number(text, static_cast<uint64_t>(max));
        if (!value)
            return std::nullopt;
        return static_cast<int64_t>(*value);
    }
    if (sign != Sign::Any)
        return std::nullopt;
    // The magnitude of `min` is built in two steps because -min overflows for the lowest int64_t.
    // For the 32-bit minimum, -(min + 1) is 2147483647, and adding 1 gives 2147483648.
    auto magnitude = read_unsigned_number(text.substr(1), static_cast<uint64_t>(-(min + 1)) + 1);
    // The unsigned reader skips a leading "+", so "-+5" has to be refused here.
    if (!magnitude || text.substr(1).starts_with('+'))
        return std::nullopt;
    // Returned directly, as the magnitude of the lowest int64_t does not fit the signed type and
    // could not be negated below.
    if (*magnitude == static_cast<uint64_t>(-(min + 1)) + 1)
        return min;
    return -static_cast<int64_t>(*magnitude);
}

// A decimal number: an optional sign, digits with an optional fraction; no exponent.
static std::optional<double> read_decimal_fraction(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    size_t count = 0;
    size_t points = 0;
    for (char c : digits) {
        if (is_digit(c))
            ++count;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    // At least one digit also means the text is not empty, which the later reads of text[0] rely
    // on.
    if (count == 0 || points > 1)
        return std::nullopt;
    double value = 0;
    if (points == 0 && count <= 15) {
        // A whole number of up to fifteen digits is exact as a double: summed up directly.
        int64_t whole = 0;
        for (char c : digits)
            whole = whole * 10 + (c - '0');
        value = static_cast<double>(whole);
        return text[0] == '-' ? -value : value;
    }
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return text[0] == '-' ? -value : value;
}

// Values beyond the float range are held at its edge.
static float to_float(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::fmax(-largest, std::fmin(largest, value)));
}

std::optional<MeasurementOrPercent> read_measurement_or_percent(std::string_view text)
{
    // A bare number ends here, so the last step below only succeeds for text with a unit: "1in"
    // becomes 72 * 20 = 1440.
    if (auto number = read_decimal_fraction(text))
        return MeasurementOrPercent { to_float(*number) };
    if (text.size() >= 2 && text.back() == '%') {
        // One percent is fifty units, so "12.5%" is held as 625. A bad number before the "%" ends
        // the reading at once.
        if (auto percent = read_decimal_fraction(text.substr(0, text.size() - 1)))
            return MeasurementOrPercent { to_float(*percent * 50) };
        return std::nullopt;
    }
    if (auto twips = read_measure<Measure<MeasureUnit::Twips, int32_t>>(text))
        return MeasurementOrPercent { static_cast<float>(twips->value) };
    return std::nullopt;
}

std::string number_text(float value)
{
    if (!std::isfinite(value))
        return "0";
    // The shortest digits that read back as the same float, then laid out without an
    // exponent: 1e20 comes out as a 1 and twenty zeros.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (result.ec != std::errc())
        return "0";
    std::string_view scientific(text, static_cast<size_t>(result.ptr - text));
    size_t e = scientific.find('e');
    bool negative = scientific[0] == '-';
    std::string digits;
    // Keeps the digits alone, dropping the minus sign and the point: 12.5 arrives as "1.25e+01"
    // and leaves "125".
    for (char c : scientific.substr(0, e)) {
        if (is_digit(c))
            digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exponent_text = scientific.substr(e + 1);
    // from_chars would stop at the "+" and leave the exponent at 0.
    if (exponent_text[0] == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The value is 0.digits times ten to the power of `point`.
    int point = exponent + 1;
    std::string plain;
    if (negative)
        plain.push_back('-');
    // Three layouts by where the point falls. 0.05 has digits "5" and point -1, giving "0." + "0"
    // + "5"; 5000 has "5" and point 4, so three zeros follow; 12.5 has "125" and point 2, so the
    // digits are split after "12".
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

template<typename M>
std::optional<M> read_measure(std::string_view text)
{
    using Integer = typename M::Value;
    constexpr bool is_signed = std::is_signed_v<Integer>;
    if constexpr (is_signed) {
        if (auto value = read_whole_number(text, Sign::Any, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()))
            return M { static_cast<Integer>(*value) };
    } else {
        if (auto value = read_unsigned_number(text, std::numeric_limits<Integer>::max()))
            return M { static_cast<Integer>(*value) };
    }
    // Also reached by a plain number that was out of range; it has no unit and is refused here.
    auto points = universal_measure_points(text, is_signed ? Sign::Any : Sign::Positive);
    if (!points)
        return std::nullopt;
    double per_point = M::unit == MeasureUnit::Twips ? 20 : M::unit == MeasureUnit::HalfPoints ? 2 : M::unit == MeasureUnit::EighthPoints ? 8 : 12700;
    // Halves round away from zero. "2.5cm" in twips is about 70.866 points, or 1417.3, and gives
    // 1417. The 2^53 limit below also matters for 64-bit types, whose maximum rounds up as a
    // double and would let through a value the cast cannot hold. Plain numbers skip this path and
    // may use the full integer range.
    double whole = std::round(*points * per_point);
    // The conversion is exact up to 2^53; beyond that nothing counts as in range.
    if (!(whole >= static_cast<double>(std::numeric_limits<Integer>::min()) && whole <= static_cast<double>(std::numeric_limits<Integer>::max()))
        || std::abs(whole) > 9007199254740992.0)
        return std::nullopt;
    return M { static_cast<Integer>(whole) };
}

// The template body is visible only in this source file, so a measure type read elsewhere needs
// its own line here or the program will not link.
template std::optional<TwipsMeasure> read_measure<TwipsMeasure>(std::string_view);
template std::optional<SignedTwipsMeasure> read_measure<SignedTwipsMeasure>(std::string_view);
template std::optional<HpsMeasure> read_measure<HpsMeasure>(std::string_view);
template std::optional<HalfPointMeasure> read_measure<HalfPointMeasure>(std::string_view);
template std::optional<EighthPointMeasure> read_measure<EighthPointMeasure>(std::string_view);
template std::optional<Coordinate> read_measure<Coordinate>(std::string_view);

}
