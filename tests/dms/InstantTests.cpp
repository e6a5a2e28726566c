#include "dms/Instant.h"

#include <gtest/gtest.h>

using quarvel::dms::Instant;

TEST(Instant, WritesUtcWithTheShortestFraction)
{
    struct Case {
        Instant instant;
        char const* expected;
    };
    Case const cases[] = {
        { { 0, 0 }, "1970-01-01T00:00:00Z" },
        { { 1709629622, 0 }, "2024-03-05T09:07:02Z" },
        { { 1709629622, 500000000 }, "2024-03-05T09:07:02.5Z" },
        { { 1500000000, 250000000 }, "2017-07-14T02:40:00.25Z" },
        { { 1500000000, 1 }, "2017-07-14T02:40:00.000000001Z" },
        { { -1, 0 }, "1969-12-31T23:59:59Z" },
        { { 951782400, 0 }, "2000-02-29T00:00:00Z" },
        // Years before 0 and past 9999 take six digits and a sign.
        { { -62198755200, 0 }, "-000001-01-01T00:00:00Z" },
        { { -62293449600, 0 }, "-000004-01-01T00:00:00Z" },
        { { 253402300800, 0 }, "+010000-01-01T00:00:00Z" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.instant.to_rfc3339(), c.expected) << c.expected;
}

TEST(Instant, ReadsDateTimesWithAnOffsetOnly)
{
    struct Case {
        char const* text;
        std::optional<Instant> expected;
    };
    Case const cases[] = {
        { "2024-03-05T09:07:02Z", Instant { 1709629622, 0 } },
        { "2024-03-05t09:07:02z", Instant { 1709629622, 0 } },
        { "2024-03-05 10:07:02+01:00", Instant { 1709629622, 0 } },
        { "2024-03-05T04:37:02-04:30", Instant { 1709629622, 0 } },
        { "2024-03-05T09:07Z", Instant { 1709629620, 0 } },
        { "2017-07-14T02:40:00.25Z", Instant { 1500000000, 250000000 } },
        { "2017-07-14T02:40:00.123456789Z", Instant { 1500000000, 123456789 } },
        { "2024-03-05T09:07:02Z[Europe/London]", Instant { 1709629622, 0 } },
        { "2024-03-05T10:07:02+01:00[Europe/Paris][u-ca=iso8601]", Instant { 1709629622, 0 } },
        { "2016-12-31T23:59:60Z", Instant { 1483228799, 0 } },
        { "2024-02-29T00:00:00Z", Instant { 1709164800, 0 } },
        // Refused: no offset, not a date-time, ten fraction digits, no such day or time.
        { "2024-03-05T09:07:02", std::nullopt },
        { "2024-03-05", std::nullopt },
        { "yesterday", std::nullopt },
        { "", std::nullopt },
        { "2017-07-14T02:40:00.1234567891Z", std::nullopt },
        { "2017-07-14T02:40:00.Z", std::nullopt },
        { "2023-02-29T00:00:00Z", std::nullopt },
        { "2024-13-01T00:00:00Z", std::nullopt },
        { "2024-03-05T24:00:00Z", std::nullopt },
        { "2024-03-05T09:07:02+0100", std::nullopt },
        { "2024-03-05T09:07:02Z ", std::nullopt },
        { "2024-03-05T09:07:02Z[]", std::nullopt },
        { "2024-03-05T09:07:02Z[Europe/London", std::nullopt },
    };
    for (auto const& c : cases) {
        auto read = Instant::from_rfc3339(c.text);
        if (!c.expected) {
            EXPECT_TRUE(read.is_error()) << c.text;
            continue;
        }
        ASSERT_FALSE(read.is_error()) << c.text << ": " << read.error().message();
        EXPECT_EQ(*read, *c.expected) << c.text;
    }
}

TEST(Instant, ReadsBackWhatItWrites)
{
    for (int64_t seconds : { int64_t(0), int64_t(-86399), int64_t(951868799), int64_t(4102444800), int64_t(1234567890) }) {
        for (uint32_t nanoseconds : { 0u, 1u, 999999999u, 100000000u }) {
            Instant const instant { seconds, nanoseconds };
            auto read = Instant::from_rfc3339(instant.to_rfc3339());
            ASSERT_FALSE(read.is_error()) << instant.to_rfc3339();
            EXPECT_EQ(*read, instant) << instant.to_rfc3339();
        }
    }
}
