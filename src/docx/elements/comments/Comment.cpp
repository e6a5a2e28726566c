#include "docx/elements/comments/Comment.h"

namespace quarvel::docx {

void Comment::set_author(std::string_view plain)
{
    attributes.set("w:author", escaped_attribute_value(plain));
}

void Comment::set_initials(std::string_view plain)
{
    attributes.set("w:initials", escaped_attribute_value(plain));
}

std::optional<DateTime> Comment::parsed_date() const
{
    auto text = date();
    if (!text)
        return std::nullopt;
    return parse_date_time(*text);
}

namespace {

// Reads `count` digits at `at`; nothing when any is not a digit.
std::optional<int> digits(std::string_view text, size_t& at, size_t count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

bool expect(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

}

std::optional<DateTime> parse_date_time(std::string_view text)
{
    DateTime result;
    size_t at = 0;
    auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-'))
        return std::nullopt;
    auto month = digits(text, at, 2);
    if (!month || !expect(text, at, '-'))
        return std::nullopt;
    auto day = digits(text, at, 2);
    if (!day || !expect(text, at, 'T'))
        return std::nullopt;
    auto hour = digits(text, at, 2);
    if (!hour || !expect(text, at, ':'))
        return std::nullopt;
    auto minute = digits(text, at, 2);
    if (!minute || !expect(text, at, ':'))
        return std::nullopt;
    auto second = digits(text, at, 2);
    if (!second)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 24 || *minute > 59 || *second > 60)
        return std::nullopt;
    result.year = *year;
    result.month = static_cast<uint8_t>(*month);
    result.day = static_cast<uint8_t>(*day);
    result.hour = static_cast<uint8_t>(*hour);
    result.minute = static_cast<uint8_t>(*minute);
    result.second = static_cast<uint8_t>(*second);
    if (at < text.size() && text[at] == '.') {
        ++at;
        uint32_t scale = 100'000'000;
        size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            result.nanosecond += static_cast<uint32_t>(text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start)
            return std::nullopt;
    }
    if (at == text.size())
        return result;
    if (text[at] == 'Z')
        return at + 1 == text.size() ? std::optional(result) : std::nullopt;
    if (text[at] != '+' && text[at] != '-')
        return std::nullopt;
    int sign = text[at] == '-' ? -1 : 1;
    ++at;
    auto offset_hours = digits(text, at, 2);
    if (!offset_hours || !expect(text, at, ':'))
        return std::nullopt;
    auto offset_minutes = digits(text, at, 2);
    if (!offset_minutes || at != text.size() || *offset_hours > 14 || *offset_minutes > 59)
        return std::nullopt;
    result.offset_hours = static_cast<int8_t>(sign * *offset_hours);
    result.offset_minutes = static_cast<int8_t>(sign * *offset_minutes);
    return result;
}

}
