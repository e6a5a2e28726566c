#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::dms {

// A point in time in UTC: seconds since 1970-01-01T00:00:00Z and the nanoseconds after them.
struct Instant {
    int64_t seconds { 0 };
    uint32_t nanoseconds { 0 };

    bool operator==(Instant const&) const = default;

    // "YYYY-MM-DDTHH:MM:SS", a fraction only when the nanoseconds are not zero (nine digits
    // less trailing zeros), then "Z". Years before 0 are "-" and six digits, past 9999 "+" and six.
    std::string to_rfc3339() const;

    // A date and time with a UTC offset: "T", "t" or a space between them, seconds optional, a
    // fraction of up to nine digits, "Z", "z" or a signed "HH:MM" offset, then any time-zone
    // annotations in square brackets. Without an offset it is refused.
    static stdx::ErrorOr<Instant> from_rfc3339(std::string_view text);
};

}
