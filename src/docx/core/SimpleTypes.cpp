/*
 * Converts attribute text to typed values and back: on/off words, decimals, fixed-width hex and
 * colours, plus date-times, which are only written here. Text that does not parse gives an error
 * report, an empty optional or a fallback value, depending on the type. The hex numbers share one
 * reader and one writer, and signed measures go through the 64-bit decimal reader before being
 * narrowed. No state is kept between calls.
 */
#include "docx/core/SimpleTypes.h"

#include "stdx/Hex.h"

#include "docx/core/TextSink.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quarvel::docx {

// Matches the six words exactly, case included, so "TRUE" gives Unset; a caller that must tell
// such spellings apart has to keep the original text.
OnOff OnOff::parse(std::string_view text)
{
    if (text == "true")
        return State::True;
    if (text == "false")
        return State::False;
    if (text == "on")
        return State::On;
    if (text == "off")
        return State::Off;
    if (text == "0")
        return State::Zero;
    if (text == "1")
        return State::One;
    return State::Unset;
}

std::string_view OnOff::text() const
{
    switch (m_state) {
    case State::True:
        return "true";
    case State::False:
        return "false";
    case State::On:
        return "on";
    case State::Off:
        return "off";
    case State::Zero:
        return "0";
    case State::One:
        return "1";
    case State::Unset:
        break;
    }
    return {};
}

bool on_off_text_is_on(std::string_view text)
{
    // Folds only `text`, and only its ASCII letters, so `word` must be given in lower case. The
    // length test comes first, which keeps `word[i]` in bounds.
    auto lower_equals = [&](std::string_view word) {
        if (text.size() != word.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
            if (c != word[i])
                return false;
        }
        return true;
    };
    return !(lower_equals("false") || lower_equals("off") || text == "0");
}

void OnOff::fmt(TextSink& sink) const
{
    sink.append(text());
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

stdx::ErrorOr<int64_t> DecimalNumber::from_str(std::string_view text)
{
    auto fail = [](char const* cause) { return stdx::Report("failed to parse `DecimalNumber", stdx::Report(cause)); };
    if (text.empty())
        return fail("cannot parse integer from empty string");
    bool negative = false;
    std::string_view digits = text;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // A lone sign gets here with no digits left; without this test "-" would read as 0.
    if (digits.empty())
        return fail("invalid digit found in string");
    uint64_t magnitude = 0;
    for (char c : digits) {
        if (!is_digit(c))
            return fail("invalid digit found in string");
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so the sum never wraps. After 1844674407370955161 a digit 5
        // still fits 64 bits, while for a 6 the bound drops to 1844674407370955160 and the text is
        // refused.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return fail(negative ? "number too small to fit in target type" : "number too large to fit in target type");
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t max_positive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > max_positive + 1)
            return fail("number too small to fit in target type");
        // The lowest value has no positive counterpart in int64_t, so 9223372036854775808 after a
        // minus is returned directly instead of being cast and negated.
        if (magnitude == max_positive + 1)
            return std::numeric_limits<int64_t>::min();
        return -static_cast<int64_t>(magnitude);
    }
    if (magnitude > max_positive)
        return fail("number too large to fit in target type");
    return static_cast<int64_t>(magnitude);
}

void DecimalNumber::fmt(TextSink& sink, int64_t value)
{
    sink.append_number(value);
}

std::optional<uint64_t> parse_unsigned_decimal(std::string_view text, uint64_t max)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c))
            return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int32_t> parse_signed_measure(std::string_view text)
{
    auto value = DecimalNumber::from_str(text);
    // The error test must stay first, as `*value` may be read only when there is a value.
    // "2147483648" parses as 64 bits but is one past the upper limit, so it gives nothing.
    if (value.is_error() || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

// Fixed-width hex: an optional leading "+" takes one digit place.
static std::optional<uint32_t> parse_fixed_hex(std::string_view text)
{
    // Callers check the length first, so at most eight digits are shifted in and 32 bits hold
    // them. "+F" read as a two-character number gives 15.
    uint32_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 0 && text[i] == '+' && text.size() > 1)
            continue;
        int digit = stdx::hex_digit_value(text[i]);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

static void fmt_hex(TextSink& sink, uint32_t value, int width)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    char text[8];
    // Fills from the right, lowest four bits first, so 0x1A at width 4 becomes "001A". `width`
    // must not pass 8, the size of the buffer.
    for (int i = width - 1; i >= 0; --i) {
        text[i] = digits[value & 0xf];
        value >>= 4;
    }
    sink.append(std::string_view(text, static_cast<size_t>(width)));
}

stdx::ErrorOr<uint8_t> UcharHexNumber::from_str(std::string_view text)
{
    if (text.size() != 2)
        return stdx::Report("Expected exactly 2 hex characters");
    auto value = parse_fixed_hex(text);
    if (!value)
        return stdx::Report("invalid digit found in string");
    return static_cast<uint8_t>(*value);
}

void UcharHexNumber::fmt(TextSink& sink, uint8_t value)
{
    fmt_hex(sink, value, 2);
}

stdx::ErrorOr<uint16_t> ShortHexNumber::from_str(std::string_view text)
{
    if (text.size() != 4)
        return stdx::Report("Expected exactly 4 hex characters");
    auto value = parse_fixed_hex(text);
    if (!value)
        return stdx::Report("invalid digit found in string");
    return static_cast<uint16_t>(*value);
}

void ShortHexNumber::fmt(TextSink& sink, uint16_t value)
{
    fmt_hex(sink, value, 4);
}

stdx::ErrorOr<uint32_t> LongHexNumber::from_str(std::string_view text)
{
    if (text.size() != 8)
        return stdx::Report("The string length was not 8 characters");
    auto value = parse_fixed_hex(text);
    if (!value)
        return stdx::Report("failed to parse as a long hex number", stdx::Report("invalid digit found in string"));
    return *value;
}

void LongHexNumber::fmt(TextSink& sink, uint32_t value)
{
    fmt_hex(sink, value, 8);
}

HexColor HexColor::from_str(std::string_view text)
{
    if (text == "auto")
        return HexColor {};
    std::string hex = "#";
    for (char c : text)
        hex.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    auto color = stdx::color_from_hex(hex);
    // Text that is no colour becomes auto without an error, so the result cannot be told from a
    // real "auto".
    if (color.is_error())
        return HexColor {};
    return HexColor { false, *color };
}

std::string HexColor::text() const
{
    if (is_auto)
        return "auto";
    std::string hex = stdx::color_to_hex(color);
    std::string result;
    for (size_t i = 1; i < 7 && i < hex.size(); ++i)
        result.push_back(hex[i] >= 'a' && hex[i] <= 'f' ? static_cast<char>(hex[i] - 'a' + 'A') : hex[i]);
    return result;
}

void HexColor::fmt(TextSink& sink) const
{
    sink.append(text());
}

std::string DateTime::text() const
{
    // A year outside this range would not fit the four-digit field, so the empty text stands for a
    // date with no written form.
    if (year < 0 || year > 9999)
        return {};
    char offset[16] = "Z";
    if (offset_hours != 0 || offset_minutes != 0 || offset_seconds != 0) {
        if (offset_seconds != 0)
            return {};
        // One sign stands for the whole offset, so either part being negative sets it: -5 hours
        // and -30 minutes give "-05:30", and 0 hours with -30 minutes give "-00:30".
        bool negative = offset_hours < 0 || offset_minutes < 0;
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", negative ? '-' : '+', std::abs(offset_hours), std::abs(offset_minutes));
    }
    double seconds = second + nanosecond / 1e9;
    char text[96];
    // The seconds field is 12 wide with nine decimals, so it keeps a leading zero: 5 seconds and
    // 250000000 nanoseconds print as "05.250000000".
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%012.9f%s", year, month, day, hour, minute, seconds, offset);
    return text;
}

void DateTime::fmt(TextSink& sink) const
{
    sink.append(text());
}

}
