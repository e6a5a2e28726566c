#include "docx/elements/section/Measure.h"

#include "docx/core/SimpleTypes.h"

#include <cmath>
#include <limits>

namespace quarvel::docx {

namespace {

struct Unit {
    std::string_view suffix;
    double twips;
};

constexpr Unit units[] = {
    { "mm", 1440.0 / 25.4 },
    { "cm", 1440.0 / 2.54 },
    { "in", 1440.0 },
    { "pt", 20.0 },
    { "pc", 240.0 },
    { "pi", 240.0 },
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

}

std::optional<int64_t> universal_measure_twips(std::string_view text)
{
    if (text.size() < 3)
        return std::nullopt;
    Unit const* unit = nullptr;
    for (auto const& candidate : units) {
        if (text.substr(text.size() - 2) == candidate.suffix)
            unit = &candidate;
    }
    if (!unit)
        return std::nullopt;
    std::string_view number = text.substr(0, text.size() - 2);
    bool negative = !number.empty() && number[0] == '-';
    if (negative)
        number.remove_prefix(1);
    double value = 0;
    double scale = 0;
    size_t digits = 0;
    for (char c : number) {
        if (c == '.' && scale == 0) {
            scale = 1;
            continue;
        }
        if (!is_digit(c) || digits > 18)
            return std::nullopt;
        ++digits;
        if (scale == 0) {
            value = value * 10 + (c - '0');
        } else {
            scale /= 10;
            value += (c - '0') * scale;
        }
    }
    // At least one digit before a decimal point, and one after it when there is one.
    if (digits == 0 || number.front() == '.' || number.back() == '.')
        return std::nullopt;
    double twips = std::round(value * unit->twips);
    if (twips > static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    auto result = static_cast<int64_t>(twips);
    return negative ? -result : result;
}

std::optional<TwipsMeasure> twips_measure_from_text(std::string_view text)
{
    if (auto whole = parse_unsigned_decimal(text, std::numeric_limits<uint32_t>::max()))
        return TwipsMeasure { static_cast<uint32_t>(*whole) };
    auto measure = universal_measure_twips(text);
    if (!measure || *measure < 0)
        return std::nullopt;
    return TwipsMeasure { static_cast<uint32_t>(*measure) };
}

std::optional<SignedTwipsMeasure> signed_twips_measure_from_text(std::string_view text)
{
    if (auto whole = parse_signed_measure(text))
        return SignedTwipsMeasure { *whole };
    auto measure = universal_measure_twips(text);
    if (!measure || *measure < std::numeric_limits<int32_t>::min() || *measure > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return SignedTwipsMeasure { static_cast<int32_t>(*measure) };
}

}
