#include "quarvel/uis/modals/NumberField.h"

#include "quarvel/uis/TextField.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace quarvel::app {

NumberFormat NumberFormat::signed_points_of_twips()
{
    return { 20, NumberSign::Signed, EmptyText::StoresZero, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() };
}

NumberFormat NumberFormat::points_of_twips()
{
    return { 20, NumberSign::Unsigned, EmptyText::StoresZero, 0, std::numeric_limits<uint32_t>::max() };
}

NumberFormat NumberFormat::twips()
{
    return { 1, NumberSign::Unsigned, EmptyText::StoresZero, 0, std::numeric_limits<uint32_t>::max() };
}

NumberFormat NumberFormat::points_of_half_points()
{
    return { 2, NumberSign::Unsigned, EmptyText::KeepsValue, 0, std::numeric_limits<int64_t>::max() };
}

std::string number_field_text(int64_t stored, NumberFormat const& format)
{
    if (format.scale <= 1)
        return std::to_string(stored);
    // Hundredths of the shown unit, halves away from zero.
    long long const hundredths = std::llround(static_cast<double>(stored) * 100.0 / static_cast<double>(format.scale));
    unsigned long long const size = hundredths < 0 ? 0ull - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    std::string text = hundredths < 0 ? "-" : "";
    text += std::to_string(size / 100);
    if (unsigned const fraction = size % 100) {
        text += '.';
        text += char('0' + fraction / 10);
        if (fraction % 10)
            text += char('0' + fraction % 10);
    }
    return text;
}

std::optional<int64_t> read_number_field(std::string_view text, NumberFormat const& format)
{
    if (text.empty()) {
        if (format.empty == EmptyText::KeepsValue)
            return std::nullopt;
        return std::clamp<int64_t>(0, format.minimum, format.maximum);
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        if (negative && format.sign == NumberSign::Unsigned)
            return std::nullopt;
        text.remove_prefix(1);
    }
    auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view {} : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    auto all_digits = [](std::string_view digits) { return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    if (!all_digits(whole) || !all_digits(fraction))
        return std::nullopt;

    // The whole part must fit a 32-bit number of the field's sign.
    uint64_t const limit = format.sign == NumberSign::Unsigned ? std::numeric_limits<uint32_t>::max()
        : negative                                             ? uint64_t(std::numeric_limits<int32_t>::max()) + 1
                                                               : uint64_t(std::numeric_limits<int32_t>::max());
    uint64_t number = 0;
    for (char c : whole) {
        number = number * 10 + uint64_t(c - '0');
        if (number > limit)
            return std::nullopt;
    }

    // The fraction, rounded to a whole unit: every point where the rounding turns has at most
    // three decimals, so digits past the ninth cannot change it.
    fraction = fraction.substr(0, std::min<size_t>(fraction.size(), 9));
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    for (char c : fraction) {
        numerator = numerator * 10 + uint64_t(c - '0');
        denominator *= 10;
    }
    auto const scale = static_cast<uint64_t>(std::max(format.scale, 1));
    uint64_t const units = number * scale + (numerator * scale * 2 + denominator) / (denominator * 2);
    int64_t value = negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units);
    value = std::clamp(value, format.minimum, format.maximum);
    return value;
}

namespace {

template<typename Integer>
bool number_field_of(char const* id, Integer& value, NumberFormat format)
{
    format.minimum = std::max<int64_t>(format.minimum, std::numeric_limits<Integer>::min());
    if constexpr (sizeof(Integer) >= sizeof(int64_t) && std::is_unsigned_v<Integer>)
        format.maximum = std::min<int64_t>(format.maximum, std::numeric_limits<int64_t>::max());
    else
        format.maximum = std::min<int64_t>(format.maximum, static_cast<int64_t>(std::numeric_limits<Integer>::max()));
    int64_t shown = 0;
    if constexpr (std::is_signed_v<Integer>)
        shown = value;
    else
        shown = static_cast<int64_t>(std::min<uint64_t>(value, std::numeric_limits<int64_t>::max()));
    std::string text = number_field_text(shown, format);
    if (!text_field(id, text))
        return false;
    auto read = read_number_field(text, format);
    if (!read || static_cast<Integer>(*read) == value)
        return false;
    value = static_cast<Integer>(*read);
    return true;
}

}

bool number_field(char const* id, int32_t& value, NumberFormat format)
{
    return number_field_of(id, value, format);
}

bool number_field(char const* id, uint32_t& value, NumberFormat format)
{
    return number_field_of(id, value, format);
}

bool number_field(char const* id, uint64_t& value, NumberFormat format)
{
    return number_field_of(id, value, format);
}

}
