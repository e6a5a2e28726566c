/*
 * Turns attribute text into EMU numbers and flags. The text parsers report failure as nothing,
 * while the attribute readers built on them fold absent or unreadable text into 0, so a caller
 * that must tell the two apart needs the parsers.
 */
#include "docx/elements/wp/DrawingValues.h"

#include "docx/core/AttributeRecord.h"
#include "docx/core/SimpleTypes.h"
#include "docx/elements/run/AttributeValue.h"

#include <cmath>
#include <limits>

namespace quarvel::docx {

std::optional<int64_t> coordinate_emu(std::string_view text)
{
    auto whole = DecimalNumber::from_str(text);
    if (!whole.is_error())
        return *whole;
    // Text that is no whole number is tried as a measure: "12pt" gives 12 * 12700 = 152400.
    auto points = universal_measure_points(text, Sign::Any);
    if (!points)
        return std::nullopt;
    // The negated comparison below also rejects NaN, whose cast to an integer would be undefined.
    double emu = std::round(*points * static_cast<double>(emu_per_point));
    // Beyond what a 64-bit coordinate holds: not a value the layout can use.
    if (!(std::fabs(emu) < 9.0e18))
        return std::nullopt;
    return static_cast<int64_t>(emu);
}

std::optional<uint64_t> size_emu(std::string_view text)
{
    return parse_unsigned_decimal(text, std::numeric_limits<uint64_t>::max());
}

int64_t coordinate_attribute(AttributeRecord const& record, std::string_view name)
{
    auto text = record.attribute(name);
    return text ? coordinate_emu(*text).value_or(0) : 0;
}

uint64_t size_attribute(AttributeRecord const& record, std::string_view name)
{
    auto text = record.attribute(name);
    return text ? size_emu(*text).value_or(0) : 0;
}

bool boolean_is_true(std::string_view text)
{
    return text == "1" || text == "true" || text == "on";
}

}
