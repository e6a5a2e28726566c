/*
 * Checks the conversions between hex text and Color, whose channels are held premultiplied:
 * reading multiplies them by alpha, writing divides them back. Tables fix the accepted forms, the
 * rejected ones and the written texts. Loops over every channel and alpha pair compare
 * premultiply_channel and unmultiply_channel with the same arithmetic spelled out here.
 */
#include "stdx/Color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace quarvel::stdx {

// GoogleTest finds this through argument-dependent lookup, so it must stay in Color's namespace.
// The casts to int print numbers where a uint8_t would print as a character.
void PrintTo(Color const& color, std::ostream* out)
{
    *out << "Color(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a) << ")";
}

}

using namespace quarvel::stdx;

TEST(Color, ReadsHexForms)
{
    struct Case {
        std::string text;
        Color expected;
    };
    // Short forms double each digit, so "#1a9" gives 0x11, 0xaa, 0x99. Alpha is applied next:
    // "#f008" has alpha 0x88, or 136, and its red 255 becomes 136. With alpha 1, the 0x80 of
    // "#ff804001" rounds to 1 and the 0x40 to 0. One plus right after the # counts as a character
    // and reads as the digit 0.
    Case const cases[] = {
        { "#fff", { 255, 255, 255, 255 } },
        { "#FFF", { 255, 255, 255, 255 } },
        { "#1a9", { 0x11, 0xaa, 0x99, 255 } },
        { "#0000", { 0, 0, 0, 0 } },
        { "#fff0", { 0, 0, 0, 0 } }, // alpha 0 drops the channels
        { "#f008", { 136, 0, 0, 136 } },
        { "#123f", { 0x11, 0x22, 0x33, 0xff } },
        { "#ff0000", { 255, 0, 0, 255 } },
        { "#0A0b0C", { 10, 11, 12, 255 } },
        { "#ff000080", { 128, 0, 0, 128 } },
        { "#ffffff00", { 0, 0, 0, 0 } },
        { "#102030ff", { 0x10, 0x20, 0x30, 0xff } },
        { "#ff804001", { 1, 1, 0, 1 } },
        { "#+ff", { 0, 255, 255, 255 } },
        { "#+fff", { 0, 255, 255, 255 } },
        { "#+12345", { 0x01, 0x23, 0x45, 255 } },
        { "#+fffffff", { 0x0f, 255, 255, 255 } }, // reads as 0fffffff
    };
    for (auto const& c : cases) {
        auto color = color_from_hex(c.text);
        ASSERT_FALSE(color.is_error()) << c.text;
        EXPECT_EQ(color.value(), c.expected) << c.text;
    }
}

TEST(Color, RejectsMalformedHex)
{
    // Length is counted in bytes, the plus included: "#+1234" has five after the # and "#+ffffff"
    // seven, and neither count is a form. The accented and full-width texts do have a fitting
    // count and must fail on their digits. The last entry gives its length to keep the zero byte.
    std::string const cases[] = {
        "",
        "#",
        "fff",
        "ffffff",
        "#fffff",
        "#ff",
        "#fffffffff",
        "#+1234",
        "#+ffffff",
        "#++ff",
        "#+-ff",
        "#-ff",
        "#f+f",
        "#ggg",
        "# fff",
        "#fff ",
        "#0x12",
        "#\xc3\xa9\xc3\xa9\xc3\xa9", // "ééé": six bytes, three characters
        "#f\xc3\xa9",               // four bytes, no digits
        "#\xef\xbc\x91\xef\xbc\x92", // two full-width digits, six bytes
        std::string("#ff\0", 4),
    };
    for (auto const& text : cases) {
        auto color = color_from_hex(text);
        ASSERT_TRUE(color.is_error()) << text;
        EXPECT_EQ(color.error().message(), "invalid hex") << text;
        EXPECT_EQ(color.error().cause(), nullptr);
    }
}

TEST(Color, WritesHex)
{
    struct Case {
        Color color;
        char const* expected;
    };
    // A channel is written as channel * (255 / alpha) + 0.5, cut to a whole number and capped at
    // 255. Red 200 at alpha 100 would be 510, so it is written as ff.
    Case const cases[] = {
        { { 255, 255, 255, 255 }, "#ffffffff" },
        { { 0, 0, 0, 0 }, "#00000000" },
        { { 128, 0, 0, 128 }, "#ff000080" },
        { { 136, 0, 0, 136 }, "#ff000088" },
        { { 200, 0, 0, 100 }, "#ff000064" }, // not premultiplied: saturates
        { { 7, 0, 0, 14 }, "#7f00000e" },     // 127.5 in exact arithmetic, below it in single precision
        { { 1, 2, 3, 0 }, "#01020300" },      // alpha 0 keeps the channels
        { { 0x0a, 0x0b, 0x0c, 255 }, "#0a0b0cff" },
        { { 1, 0, 0, 1 }, "#ff000001" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(color_to_hex(c.color), c.expected);
}

TEST(Color, ReadingThenWritingKeepsTheEdgeCaseTexts)
{
    struct Case {
        char const* text;
        char const* written;
    };
    // The written form has eight lower-case digits whatever form was read. "#f008" is held as 136
    // at alpha 136, which divides back to ff.
    Case const cases[] = {
        { "#fff", "#ffffffff" },
        { "#FFF", "#ffffffff" },
        { "#0000", "#00000000" },
        { "#ff000080", "#ff000080" },
        { "#f008", "#ff000088" },
        { "#+ff", "#00ffffff" },
        { "#+12345", "#012345ff" },
    };
    for (auto const& c : cases) {
        auto color = color_from_hex(c.text);
        ASSERT_FALSE(color.is_error()) << c.text;
        EXPECT_EQ(color_to_hex(color.value()), c.written) << c.text;
    }
}

TEST(Color, PremultiplyRoundsToNearestForEveryPair)
{
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        for (unsigned channel = 0; channel < 256; ++channel) {
            // Adding 127 before the whole-number division rounds to nearest; there are no ties, as
            // 255 is odd. For 200 at alpha 200, 40000 / 255 is 156.86 and 40127 / 255 gives 157.
            unsigned expected = (channel * alpha + 127) / 255;
            ASSERT_EQ(premultiply_channel(uint8_t(channel), uint8_t(alpha)), expected) << channel << " * " << alpha;
        }
    }
}

// Each step stored through a volatile float, so every operation is rounded to single precision.
TEST(Color, UnmultiplyUsesSinglePrecisionForEveryPair)
{
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        for (unsigned channel = 0; channel < 256; ++channel) {
            unsigned expected = channel;
            // Alpha 0 cannot be divided by and alpha 255 changes nothing, so both leave the
            // channel as it is.
            if (alpha != 0 && alpha != 255) {
                // The factor is rounded before it is multiplied, so the order of the steps is part
                // of the expected result; channel * 255 / alpha can round differently.
                volatile float factor = 255.0f / float(alpha);
                volatile float product = float(channel) * factor;
                volatile float value = product + 0.5f;
                float v = value;
                // A channel above its alpha passes 255 and has to be capped before it is narrowed
                // to a byte.
                expected = v >= 255.0f ? 255u : unsigned(v);
            }
            ASSERT_EQ(unmultiply_channel(uint8_t(channel), uint8_t(alpha)), expected) << channel << " / " << alpha;
        }
    }
}

TEST(Color, OpaqueEightDigitTextsRoundTrip)
{
    for (unsigned value = 0; value < 256; ++value) {
        // Room for the #, eight digits and the closing zero.
        char text[10];
        std::snprintf(text, sizeof text, "#%02x%02x%02xff", value, 255 - value, value / 2);
        auto color = color_from_hex(text);
        ASSERT_FALSE(color.is_error()) << text;
        EXPECT_EQ(color_to_hex(color.value()), text);
    }
}

TEST(Color, PremultipliedChannelsNeverExceedAlpha)
{
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        char text[10];
        std::snprintf(text, sizeof text, "#ffffff%02x", alpha);
        auto color = color_from_hex(text);
        ASSERT_FALSE(color.is_error()) << text;
        // White is the largest input, and (255 * alpha + 127) / 255 is exactly alpha, so rounding
        // never lifts a channel above it.
        EXPECT_EQ(color.value(), (Color { uint8_t(alpha), uint8_t(alpha), uint8_t(alpha), uint8_t(alpha) })) << text;
    }
}
