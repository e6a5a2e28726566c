/*
 * Turns attribute texts into typed values and typed values back into texts. Each read_ function
 * pairs the text as given with the parsed value, or with no value when parsing fails, so a text
 * that was not understood still survives to be written. The twips readers try a plain number first
 * and fall back to universal_measure_points, whose points they scale by 20 and pass through
 * rounded. The attribute_of overloads go the other way and derive the text from the value.
 */
#include "docx/elements/run/AttributeValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quarvel::docx {

std::optional<double> universal_measure_points(std::string_view text, Sign sign)
{
    // The shortest measure is one digit and a two-letter unit, and this check also keeps the
    // subtraction below from wrapping around.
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

    bool negative = !number.empty() && number[0] == '-';
    if (negative && sign != Sign::Any)
        return std::nullopt;
    std::string_view digits = negative ? number.substr(1) : number;
    // Digits, then optionally a point and more digits; nothing else.
    size_t point = digits.find('.');
    auto all_digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Both sides of the point need a digit, so "5.", ".5" and "-pt" are refused. Checking here
    // also keeps out forms that from_chars would accept by itself, such as "inf", "nan" or a
    // second minus sign.
    if (!all_digits(digits.substr(0, point)) || (point != std::string_view::npos && !all_digits(digits.substr(point + 1))))
        return std::nullopt;
    double value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    // A run of digits too long for a double is reported through ec and gives no value.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return (negative ? -value : value) * points_per_unit;
}

template<typename Integer>
static std::optional<Integer> rounded(double value)
{
    // Halves round away from zero. The range is tested before the cast because converting an
    // out-of-range double to an integer is undefined, and the negated condition also refuses NaN.
    // The limits of int32_t and uint32_t are exact in a double; those of a 64-bit type would not
    // all be.
    double whole = std::round(value);
    if (!(whole >= static_cast<double>(std::numeric_limits<Integer>::min()) && whole <= static_cast<double>(std::numeric_limits<Integer>::max())))
        return std::nullopt;
    return static_cast<Integer>(whole);
}

AttributeValue<int32_t> read_signed_twips(std::string_view text)
{
    AttributeValue<int32_t> result { parse_signed_measure(text), std::string(text) };
    if (!result.value) {
        // "1in" is 72 points and becomes 1440, "-0.5in" becomes -720, and "2.5cm" is about 70.87
        // points and becomes 1417.
        if (auto points = universal_measure_points(text, Sign::Any))
            result.value = rounded<int32_t>(*points * 20);
    }
    return result;
}

AttributeValue<uint32_t> read_unsigned_twips(std::string_view text)
{
    AttributeValue<uint32_t> result = read_unsigned(text);
    if (!result.value) {
        // A leading minus is refused whatever follows it, so "-1pt" leaves the value empty while
        // the text is kept.
        if (auto points = universal_measure_points(text, Sign::Positive))
            result.value = rounded<uint32_t>(*points * 20);
    }
    return result;
}

std::optional<uint64_t> half_points_from_measure(std::string_view text)
{
    // "12pt" gives 24. A plain number gives nothing here because it has no unit, so a caller has
    // to parse that form itself. The result stays within the uint32_t range although the return
    // type is wider.
    if (auto points = universal_measure_points(text, Sign::Positive))
        return rounded<uint32_t>(*points * 2);
    return std::nullopt;
}

AttributeValue<int64_t> read_decimal(std::string_view text)
{
    auto value = DecimalNumber::from_str(text);
    return AttributeValue<int64_t> { value.is_error() ? std::nullopt : std::optional<int64_t>(*value), std::string(text) };
}

AttributeValue<uint32_t> read_unsigned(std::string_view text)
{
    auto value = parse_unsigned_decimal(text, std::numeric_limits<uint32_t>::max());
    return AttributeValue<uint32_t> { value ? std::optional<uint32_t>(static_cast<uint32_t>(*value)) : std::nullopt, std::string(text) };
}

AttributeValue<OnOff> read_on_off(std::string_view text)
{
    OnOff value = OnOff::parse(text);
    return AttributeValue<OnOff> { value.state() == OnOff::State::Unset ? std::nullopt : std::optional<OnOff>(value), std::string(text) };
}

std::optional<HexColor> parse_color(std::string_view text)
{
    if (text == "auto")
        return HexColor {};
    // "auto" has been handled above, so an automatic colour coming out of from_str means the text
    // was not understood.
    HexColor color = HexColor::from_str(text);
    if (color.is_auto)
        return std::nullopt;
    return color;
}

AttributeValue<HexColor> read_color(std::string_view text)
{
    return AttributeValue<HexColor> { parse_color(text), std::string(text) };
}

template<typename Number, typename Parsed>
static AttributeValue<Number> from_parse(Parsed parsed, std::string_view text)
{
    return AttributeValue<Number> { parsed.is_error() ? std::nullopt : std::optional<Number>(*parsed), std::string(text) };
}

AttributeValue<uint8_t> read_uchar_hex(std::string_view text)
{
    return from_parse<uint8_t>(UcharHexNumber::from_str(text), text);
}

AttributeValue<uint16_t> read_short_hex(std::string_view text)
{
    return from_parse<uint16_t>(ShortHexNumber::from_str(text), text);
}

AttributeValue<uint32_t> read_long_hex(std::string_view text)
{
    return from_parse<uint32_t>(LongHexNumber::from_str(text), text);
}

AttributeValue<int32_t> attribute_of(int32_t value)
{
    return AttributeValue<int32_t> { value, std::to_string(value) };
}

AttributeValue<uint32_t> attribute_of(uint32_t value)
{
    return AttributeValue<uint32_t> { value, std::to_string(value) };
}

AttributeValue<int64_t> attribute_of(int64_t value)
{
    return AttributeValue<int64_t> { value, std::to_string(value) };
}

AttributeValue<OnOff> attribute_of(OnOff value)
{
    // An unset value has neither value nor text. An OptionalAttribute that holds this result still
    // counts as present, so leaving the attribute out takes an empty OptionalAttribute instead.
    if (value.state() == OnOff::State::Unset)
        return AttributeValue<OnOff> { std::nullopt, {} };
    return AttributeValue<OnOff> { value, std::string(value.text()) };
}

AttributeValue<HexColor> attribute_of(HexColor value)
{
    return AttributeValue<HexColor> { value, value.text() };
}

}
