/*
 * Runs JsonReader over small texts and compares either the value it yields or its error message,
 * byte offset included. Two helpers build a new reader for each text and fold both outcomes into
 * one string, with failures prefixed by "error: ", so a table needs a single expected column. The
 * number test mostly uses the reader directly, because it also looks at where reading stops.
 */
#include "stdx/JsonReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace quarvel::stdx;

namespace {

// The string read from `text`, or the reader's error message.
std::string read_string_or_error(std::string_view text)
{
    JsonReader reader(text);
    std::string out;
    if (auto read = reader.read_string(out); read.is_error())
        return "error: " + read.error().message();
    return out;
}

// The text of the skipped value, or the reader's error message.
std::string skip_or_error(std::string_view text, JsonRules rules = {})
{
    JsonReader reader(text, rules);
    auto skipped = reader.skip_value();
    if (skipped.is_error())
        return "error: " + skipped.error().message();
    return std::string(*skipped);
}

}

TEST(JsonReader, UnescapesStringsAndRefusesBrokenOnes)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    Case const cases[] = {
        { R"("a\"\\\/\b\f\n\r\tz")", "a\"\\/\b\f\n\r\tz" },
        { R"("\u00e9\u0436\ud83d\ude00\uD83D\uDE00")", "\xC3\xA9\xD0\xB6\xF0\x9F\x98\x80\xF0\x9F\x98\x80" },
        { R"("a\u0000b")", std::string("a\0b", 3) },
        { "\"\xD0\xB6\"", "\xD0\xB6" },
        { R"("")", "" },
        { R"("\ud83d")", "error: a lone high surrogate at byte 7" },
        { R"("\ud83d\u0041")", "error: a lone high surrogate at byte 13" },
        { R"("\ude00")", "error: a lone low surrogate at byte 7" },
        { R"("\x")", "error: an unknown escape at byte 3" },
        { R"("\u12G4")", R"(error: a bad \u escape at byte 3)" },
        { R"("\u12)", R"(error: a bad \u escape at byte 3)" },
        { "\"a\nb\"", "error: a control character in a string at byte 2" },
        { "\"ab\xFF\"", "error: a string is not UTF-8 at byte 4" },
        { R"("abc)", "error: a string does not end at byte 4" },
        { R"("abc\)", "error: a string does not end at byte 4" },
        { "7", "error: expected a string at byte 0" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_string_or_error(c.text), c.expected) << c.text;
}

TEST(JsonReader, SkipsNestedValuesWithoutRecursion)
{
    // The result is the value alone, without the spaces around it or the comma after it.
    EXPECT_EQ(skip_or_error(R"( {"a":[1,{"b":[[],{}]},"\u00e9"],"c":null} ,)"), R"({"a":[1,{"b":[[],{}]},"\u00e9"],"c":null})");
    EXPECT_EQ(skip_or_error(std::string(200, '[') + std::string(200, ']')), std::string(200, '[') + std::string(200, ']'));
    // At most 256 levels by default; as many as the rules allow otherwise.
    EXPECT_EQ(skip_or_error(std::string(300, '[') + std::string(300, ']')), "error: values nested too deep at byte 256");
    // Deep enough that one nested call per level would risk running out of stack, so the depth
    // limit can be lifted only while skipping stays iterative.
    std::string const deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_EQ(skip_or_error(deep, { std::numeric_limits<size_t>::max(), JsonNumbers::AsWritten }), deep);
    // Skipped values are checked as strictly as read ones.
    EXPECT_EQ(skip_or_error(R"({"a":[1,2})"), "error: expected ',' or ']' at byte 9");
    EXPECT_EQ(skip_or_error(R"({"a":"\q"})"), "error: an unknown escape at byte 8");
    // "0" is a complete number, so the reader next wants ',' or '}' and stops at the 1, byte 6.
    EXPECT_EQ(skip_or_error(R"({"a":01})"), "error: expected ',' or '}' at byte 6");
    EXPECT_EQ(skip_or_error(R"({"a":nul})"), "error: an unknown word at byte 5");
    EXPECT_EQ(skip_or_error(R"({1:2})"), "error: expected a member name at byte 1");
}

TEST(JsonReader, RefusesNumbersPastADoubleWhenAsked)
{
    struct Case {
        std::string number;
        bool finite;
    };
    // The rounded double decides, not the size of the exponent. 1.7976931348623158e308 still
    // rounds down to the largest double, while 1.7976931348623159e308 rounds past it. 0.0001e310
    // is 1e306 and fits; 0.00001e314 is 1e309 and does not. Numbers too small for a double are
    // accepted, and so is a zero with a huge exponent.
    Case const cases[] = {
        { "0", true },
        { "-0.0e-7", true },
        { "1e308", true },
        { "1.7976931348623157e308", true },
        { "-1.7976931348623158e308", true },
        { "1.7976931348623159e308", false },
        { "1e309", false },
        { "-1e999", false },
        { "1E+999", false },
        { "1e99999999999999999999999", false },
        { "1e-999", true },
        { "1e-99999999999999999999999", true },
        { "0e99999999999999999999", true },
        { "0.0001e310", true },
        { "0.00001e314", false },
        { "123456789012345678901234567890", true },
        { "1" + std::string(308, '0'), true },
        { "1" + std::string(309, '0'), false },
        { "-1" + std::string(309, '0') + ".5", false },
        { "0." + std::string(400, '0') + "1", true },
    };
    for (auto const& c : cases) {
        JsonReader as_written(c.number);
        auto text = as_written.read_number();
        ASSERT_FALSE(text.is_error()) << c.number;
        EXPECT_EQ(*text, c.number);

        // The comma gives the reader something to stop at: the offset must equal the number's
        // length, so the comma is left unread.
        std::string const followed = c.number + ",";
        JsonReader finite(followed, { 256, JsonNumbers::Finite });
        auto checked = finite.read_number();
        EXPECT_EQ(!checked.is_error(), c.finite) << c.number;
        if (checked.is_error())
            EXPECT_EQ(checked.error().message(), "a number past the range of a double at byte 0");
        else
            EXPECT_EQ(finite.offset(), c.number.size());
    }
    // The finite rule reaches numbers inside skipped values too; 1e999 starts at byte 11, right
    // after the comma that follows true.
    EXPECT_EQ(skip_or_error(R"({"a":[true,1e999]})", { 256, JsonNumbers::Finite }), "error: a number past the range of a double at byte 11");
    JsonReader word("true");
    EXPECT_EQ(word.read_number().error().message(), "expected a number at byte 0");
}
