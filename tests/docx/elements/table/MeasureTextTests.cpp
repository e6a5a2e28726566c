/*
 * Tables of inputs and expected results pin down the conversions between measure text and numbers.
 * Parsers return an empty optional for text they refuse, so a refusal stays distinct from a real
 * 0.
 */
#include "docx/elements/table/MeasureText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quarvel::docx;

TEST(MeasureText, NumberTextIsTheShortestPlainForm)
{
    struct Case {
        float value;
        char const* text;
    };
    // Large values are written in digits without an exponent, and negative zero keeps its sign.
    // 16777217 is 2^24 + 1, which a float cannot hold, so it is already 16777216 before it is
    // formatted.
    Case const cases[] = {
        { 5000.0f, "5000" },
        { 12.5f, "12.5" },
        { 0.1f, "0.1" },
        { -108.0f, "-108" },
        { 0.0f, "0" },
        { -0.0f, "-0" },
        { 1e20f, "100000000000000000000" },
        { 16777217.0f, "16777216" },
        // Never "NaN" or "inf": no other program reads them.
        { std::numeric_limits<float>::quiet_NaN(), "0" },
        { std::numeric_limits<float>::infinity(), "0" },
        { -std::numeric_limits<float>::infinity(), "0" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(MeasureText, DecimalTextTakesOnlyAWholeNumber)
{
    struct Case {
        char const* text;
        std::optional<double> value;
    };
    // A leading plus and an exponent are accepted, but surrounding spaces, units and digit
    // grouping are not. 1e400 is refused because it exceeds the range of a double. A character
    // reference is not resolved here.
    Case const cases[] = {
        { "5000", 5000 }, { "+100", 100 }, { "-108", -108 }, { "1e3", 1000 }, { "1E-2", 0.01 }, { ".5", 0.5 }, { "5.", 5 },
        { " 100", {} }, { "100 ", {} }, { "50%", {} }, { "2in", {} }, { "inf", {} }, { "nan", {} }, { "Infinity", {} },
        { "", {} }, { "+", {} }, { "-", {} }, { ".", {} }, { "1e", {} }, { "0x10", {} }, { "1,000", {} }, { "1e400", {} },
        { "&#53;0", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_decimal_text(c.text), c.value) << c.text;
}

TEST(MeasureText, UniversalMeasuresAndPercentages)
{
    struct Case {
        char const* text;
        std::optional<double> twips;
    };
    // A twip is 1/1440 inch or 1/20 point, so 12pt is 12 * 20 = 240, the same as one pica. Unlike
    // plain decimals, these refuse a leading plus and an exponent; unit names must be lower case.
    Case const measures[] = {
        { "1in", 1440 }, { "2.54cm", 1440 }, { "25.4mm", 1440 }, { "12pt", 240 }, { "1pc", 240 }, { "1pi", 240 },
        { "-1in", -1440 }, { "1IN", {} }, { "in", {} }, { "1e2in", {} }, { "+1in", {} }, { "1 in", {} }, { "1in ", {} },
    };
    for (auto const& c : measures) {
        auto value = parse_universal_measure(c.text);
        ASSERT_EQ(value.has_value(), c.twips.has_value()) << c.text;
        if (value) {
            // Centimeters and millimeters go through inexact fractions, hence the tolerance.
            EXPECT_NEAR(*value, *c.twips, 1e-9) << c.text;
        }
    }

    // The twips field holds the percent number here, not a fraction: "50%" gives 50.
    Case const percentages[] = { { "50%", 50 }, { "12.5%", 12.5 }, { "-5%", -5 }, { "%", {} }, { "50", {} }, { "+5%", {} }, { "5 %", {} } };
    for (auto const& c : percentages)
        EXPECT_EQ(parse_percentage(c.text), c.twips) << c.text;
}

TEST(MeasureText, TwipsMeasures)
{
    struct Case {
        char const* text;
        std::optional<uint32_t> twips;
    };
    // Without a unit only whole numbers pass, so 1440.5 is refused, while 0.5pt gives 0.5 * 20 =
    // 10. Negative values and those above the uint32_t maximum are refused, not clamped.
    Case const cases[] = {
        { "2880", 2880u }, { "+2880", 2880u }, { "007", 7u }, { "4294967295", 4294967295u }, { "1in", 1440u }, { "0.5pt", 10u },
        { "-1in", {} }, { "-5", {} }, { "4294967296", {} }, { "1440.5", {} }, { "", {} }, { "abc", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_twips_measure(c.text), c.twips) << c.text;
}
