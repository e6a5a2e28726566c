#include "platform/Icon.h"
#include "platform/RichText.h"
#include "platform/ToolkitColor.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::platform;

TEST(RichText, MatchCaseIcon)
{
    stdx::Color const blue { 0x37, 0x94, 0xFF, 0xFF };
    RichText rich = ui_rich_text(icon_text(Icon::MatchCase), blue);
    EXPECT_EQ(icon_code_point(Icon::MatchCase), U'\uE262');
    EXPECT_EQ(rich.text, "\xEE\x89\xA2");
    EXPECT_EQ(rich.family, "ui");
    EXPECT_EQ(rich.size, 10.0f);
    EXPECT_EQ(rich.color, blue);
    EXPECT_EQ(rich.color, opaque(0x3794FF));
    EXPECT_FALSE(rich.text_style.has_value());
    EXPECT_FALSE(rich.background.has_value());
    EXPECT_FALSE(rich.bold || rich.italics || rich.underline || rich.strike_through);

    // The button function enlarges it; nothing else changes.
    RichText button = rich;
    button.size = 20.0f;
    EXPECT_EQ(button.text, rich.text);
    EXPECT_EQ(button.family, rich.family);
}

TEST(RichText, EmptyText)
{
    stdx::Color const translucent { 10, 20, 30, 128 };
    RichText rich = ui_rich_text("", translucent);
    RichText expected;
    expected.family = "ui";
    expected.size = 10.0f;
    expected.color = translucent;
    EXPECT_EQ(rich, expected);
    EXPECT_TRUE(rich.text.empty());
}
