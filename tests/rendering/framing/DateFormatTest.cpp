/*
 * Checks the date formatter on the comment date description and on small descriptions of literals,
 * components and errors.
 */
#include "rendering/framing/DateFormat.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using quarvel::docx::DateTime;

TEST(DateFormat, CommentDates)
{
    auto format = DateFormat::parse(comment_date_description);
    ASSERT_TRUE(format);
    struct Case {
        DateTime date;
        std::optional<std::string> text;
    };
    // The year is padded to four digits, so 999 gives 0999. Month 13, year 10000 and hour 24 are
    // out of range and give no text.
    Case const cases[] = {
        { DateTime { 2024, 1, 5, 9, 30 }, "05 January 2024, 09:30" },
        { DateTime { 999, 12, 31, 23, 59 }, "31 December 0999, 23:59" },
        { DateTime { 2019, 13, 1, 0, 0 }, std::nullopt },
        { DateTime { 10000, 1, 1, 0, 0 }, std::nullopt },
        { DateTime { 2020, 2, 1, 24, 0 }, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(format->format(c.date), c.text) << c.date.year;
}

TEST(DateFormat, Descriptions)
{
    DateTime const date { 2023, 7, 4, 8, 5, 9 };
    EXPECT_EQ(DateFormat::parse("[year]-[month]-[day] [hour]:[minute]:[second]")->format(date), "2023-07-04 08:05:09");
    // A doubled opening bracket is one literal bracket: [[ gives [, then [month repr:short] gives
    // Jul, and the last ] stands for itself.
    EXPECT_EQ(DateFormat::parse("[[[month repr:short]]")->format(date), "[Jul]");
    EXPECT_EQ(DateFormat::parse("no components")->format(date), "no components");
    EXPECT_FALSE(DateFormat::parse("[weekday]"));
    EXPECT_FALSE(DateFormat::parse("[month repr:roman]"));
    EXPECT_FALSE(DateFormat::parse("[day"));
}
