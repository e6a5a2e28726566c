#include "dms/Instant.h"

#include <cstdio>

namespace quarvel::dms {

namespace {

constexpr int64_t seconds_per_day = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t days_from_civil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    int64_t const era = (year >= 0 ? year : year - 399) / 400;
    unsigned const year_of_era = static_cast<unsigned>(year - era * 400);
    unsigned const day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

Civil civil_from_days(int64_t days)
{
    days += 719468;
    int64_t const era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned const day_of_era = static_cast<unsigned>(days - era * 146097);
    unsigned const year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t const year = static_cast<int64_t>(year_of_era) + era * 400;
    unsigned const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    unsigned const mp = (5 * day_of_year + 2) / 153;
    unsigned const day = day_of_year - (153 * mp + 2) / 5 + 1;
    unsigned const month = mp < 10 ? mp + 3 : mp - 9;
    return { year + (month <= 2), month, day };
}

bool is_leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned days_in_month(int64_t year, unsigned month)
{
    static constexpr unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}

std::string Instant::to_rfc3339() const
{
    int64_t const days = floor_div(seconds, seconds_per_day);
    int64_t const in_day = seconds - days * seconds_per_day;
    Civil const date = civil_from_days(days);
    char text[64];
    int length = 0;
    if (date.year < 0)
        length = std::snprintf(text, sizeof text, "-%06lld", static_cast<long long>(-date.year));
    else if (date.year > 9999)
        length = std::snprintf(text, sizeof text, "+%06lld", static_cast<long long>(date.year));
    else
        length = std::snprintf(text, sizeof text, "%04lld", static_cast<long long>(date.year));
    length += std::snprintf(text + length, sizeof text - length, "-%02u-%02uT%02d:%02d:%02d", date.month, date.day, static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
    std::string out(text, static_cast<size_t>(length));
    if (nanoseconds != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%09u", nanoseconds);
        std::string_view digits(fraction);
        while (digits.back() == '0')
            digits.remove_suffix(1);
        out += digits;
    }
    out += 'Z';
    return out;
}

stdx::ErrorOr<Instant> Instant::from_rfc3339(std::string_view text)
{
    size_t at = 0;
    auto fail = [&](std::string_view what) { return stdx::Report(std::string(what) + " in the date-time \"" + std::string(text) + "\""); };
    auto number = [&](size_t digits, int64_t& value) {
        if (at + digits > text.size())
            return false;
        value = 0;
        for (size_t i = 0; i < digits; ++i) {
            char c = text[at + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        at += digits;
        return true;
    };
    auto take = [&](char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(4, year) || !take('-') || !number(2, month) || !take('-') || !number(2, day))
        return fail("no date");
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, static_cast<unsigned>(month)))
        return fail("no such day");
    if (!(take('T') || take('t') || take(' ')))
        return fail("no time");
    if (!number(2, hour) || !take(':') || !number(2, minute))
        return fail("no time of day");
    uint32_t nanoseconds = 0;
    if (take(':')) {
        if (!number(2, second))
            return fail("bad seconds");
        if (take('.')) {
            size_t digits = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                if (++digits > 9)
                    return fail("more than nine digits of fraction");
                nanoseconds = nanoseconds * 10 + static_cast<uint32_t>(text[at] - '0');
                ++at;
            }
            if (digits == 0)
                return fail("an empty fraction");
            for (; digits < 9; ++digits)
                nanoseconds *= 10;
        }
    }
    // A leap second counts as the second before it.
    if (hour > 23 || minute > 59 || second > 60)
        return fail("no such time");
    if (second == 60)
        second = 59;
    int64_t offset = 0;
    if (take('Z') || take('z')) {
        offset = 0;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        bool const negative = text[at++] == '-';
        int64_t offset_hours = 0, offset_minutes = 0;
        if (!number(2, offset_hours) || !take(':') || !number(2, offset_minutes) || offset_hours > 23 || offset_minutes > 59)
            return fail("a bad offset");
        offset = (offset_hours * 60 + offset_minutes) * 60;
        if (negative)
            offset = -offset;
    } else {
        return fail("no UTC offset");
    }
    // Time-zone annotations, each in square brackets.
    while (take('[')) {
        size_t const close = text.find(']', at);
        if (close == std::string_view::npos || close == at)
            return fail("a bad annotation");
        for (size_t i = at; i < close; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c <= ' ' || c >= 0x7F || c == '[')
                return fail("a bad annotation");
        }
        at = close + 1;
    }
    if (at != text.size())
        return fail("text after");
    int64_t const seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * seconds_per_day + hour * 3600 + minute * 60 + second - offset;
    return Instant { seconds, nanoseconds };
}

}
