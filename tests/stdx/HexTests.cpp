/*
 * Checks hex digit values and the decoding of percent escapes against small tables of inputs.
 */
#include "stdx/Hex.h"

#include <gtest/gtest.h>

using namespace quarvel::stdx;

TEST(Hex, DigitValues)
{
    EXPECT_EQ(hex_digit_value('0'), 0);
    EXPECT_EQ(hex_digit_value('9'), 9);
    EXPECT_EQ(hex_digit_value('a'), 10);
    EXPECT_EQ(hex_digit_value('F'), 15);
    // '/', ':', '@' and '`' border the digit and letter ranges in ASCII, so a bound off by one
    // shows here.
    for (char c : { 'g', 'G', '/', ':', '@', '`', ' ', '\0', '+', '-' })
        EXPECT_EQ(hex_digit_value(c), -1) << int(c);
}

TEST(Hex, PercentDecodeKeepsMalformedEscapes)
{
    struct Case {
        char const* input;
        std::string expected;
    };
    // In "%%41" the first sign is followed by "%4", so it stays, and decoding goes on at the next
    // byte, where "%41" gives "A".
    Case const cases[] = {
        { "media/image%201.png", "media/image 1.png" },
        { "%41%62%63", "Abc" },
        { "%e2%82%ac", "\xe2\x82\xac" },
        { "%00", std::string(1, '\0') },
        // Not two digits after the sign: kept as written.
        { "100%", "100%" },
        { "%4", "%4" },
        { "%zz%4g", "%zz%4g" },
        { "%%41", "%A" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(percent_decode(c.input), c.expected) << c.input;
}
