#include "docx/elements/run/RoundTripCase.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/paragraph/Tab.h"

#include <limits>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(Ind, WritesTypedAttributesInSchemaOrderAndKeepsTheRest)
{
    expect_round_trips({
        { "<w:ind/>", "<w:ind />" },
        { "<w:ind></w:ind>", "<w:ind />" },
        { "<w:ind w:hanging=\"360\" w:left=\"720\"/>", "<w:ind w:left=\"720\" w:hanging=\"360\" />" },
        { "<w:ind w:firstLineChars=\"100\" w:end=\"-5\" w:start=\"10\" w:rightChars=\"0\" w:right=\"0\" w:leftChars=\"2\" w:hangingChars=\"3\" "
          "w:startChars=\"4\" w:endChars=\"5\" w:firstLine=\"6\"/>",
            "<w:ind w:start=\"10\" w:startChars=\"4\" w:end=\"-5\" w:endChars=\"5\" w:leftChars=\"2\" w:right=\"0\" w:rightChars=\"0\" "
            "w:hangingChars=\"3\" w:firstLine=\"6\" w:firstLineChars=\"100\" />" },
        // Values a reader cannot interpret, and universal measures, are written back as read.
        { "<w:ind w:left=\"1in\" w:right=\"abc\" w:firstLine=\"+15\" w:hanging=\" 5\"/>",
            "<w:ind w:left=\"1in\" w:right=\"abc\" w:hanging=\" 5\" w:firstLine=\"+15\" />" },
        // Attributes it does not model are kept, after the typed ones.
        { "<w:ind w14:x=\"1\" w:left=\"720\" w:foo=\"a&amp;b\"/>", "<w:ind w:left=\"720\" w14:x=\"1\" w:foo=\"a&amp;b\" />" },
        // A nested element is passed over whole and does not end the leaf.
        { "<w:ind w:left=\"1\">text<w:b><w:i></w:i></w:b><w:i/></w:ind>", "<w:ind w:left=\"1\" />" },
        { "<w:ind w:left=\"1\">", "<w:ind w:left=\"1\" />", { "expected to see a closing tag for: w:ind" } },
    });
}

TEST(Ind, ReadsValuesForLayout)
{
    struct Case {
        char const* xml;
        std::optional<int32_t> left;
        std::optional<int64_t> left_chars;
    };
    Case const cases[] = {
        { "<w:ind w:left=\"-720\"/>", -720, {} },
        { "<w:ind w:left=\"+15\"/>", 15, {} },
        { "<w:ind w:left=\"2147483647\" w:leftChars=\"2147483648\"/>", 2147483647, 2147483648 },
        { "<w:ind w:left=\"2147483648\"/>", {}, {} },
        { "<w:ind w:left=\"1in\"/>", 1440, {} },
        { "<w:ind w:left=\"2.54cm\"/>", 1440, {} },
        { "<w:ind w:left=\"12pt\"/>", 240, {} },
        { "<w:ind w:left=\"-0.5in\"/>", -720, {} },
        { "<w:ind w:left=\"1pc\"/>", 240, {} },
        { "<w:ind w:left=\"25.4mm\"/>", 1440, {} },
        { "<w:ind w:left=\"1.in\"/>", 1440, {} },
        { "<w:ind w:left=\"1em\"/>", {}, {} },
        { "<w:ind w:left=\"\"/>", {}, {} },
        { "<w:ind w:leftChars=\"-3\"/>", {}, -3 },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* ind = root_as<Ind>(result);
        ASSERT_TRUE(ind) << c.xml;
        EXPECT_EQ(ind->left.value(), c.left) << c.xml;
        EXPECT_EQ(ind->left_chars.value(), c.left_chars) << c.xml;
    }
    auto empty = read("<w:ind/>");
    auto const* ind = root_as<Ind>(empty);
    EXPECT_EQ(*ind, Ind {});
}

TEST(Spacing, WritesTypedAttributesInSchemaOrderAndKeepsTheRest)
{
    expect_round_trips({
        { "<w:spacing/>", "<w:spacing />" },
        { "<w:spacing w:lineRule=\"auto\" w:line=\"276\" w:after=\"200\" w:before=\"0\"/>",
            "<w:spacing w:before=\"0\" w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\" />" },
        { "<w:spacing w:afterAutospacing=\"on\" w:beforeAutospacing=\"1\" w:afterLines=\"5\" w:beforeLines=\"10\"/>",
            "<w:spacing w:beforeLines=\"10\" w:beforeAutospacing=\"1\" w:afterLines=\"5\" w:afterAutospacing=\"on\" />" },
        // Kept as read: a negative space, an unknown rule, an unknown on/off word, a word for a number.
        { "<w:spacing w:before=\"-240\" w:lineRule=\"bogus\" w:beforeAutospacing=\"yes\" w:line=\"auto\"/>",
            "<w:spacing w:before=\"-240\" w:beforeAutospacing=\"yes\" w:line=\"auto\" w:lineRule=\"bogus\" />" },
        // Character spacing in run properties: w:val is kept as it stood.
        { "<w:spacing w:val=\"20\"/>", "<w:spacing w:val=\"20\" />" },
        { "<w:spacing w14:a=\"x\" w:after=\"1\" w:val=\"a&amp;b\"/>", "<w:spacing w:after=\"1\" w14:a=\"x\" w:val=\"a&amp;b\" />" },
    });
}

TEST(Spacing, ReadsValuesForLayout)
{
    auto result = read("<w:spacing w:before=\"-240\" w:after=\"0.5in\" w:line=\"-240\" w:lineRule=\"exact\" w:beforeAutospacing=\"0\" "
                       "w:afterAutospacing=\"true\" w:afterLines=\"4294967296\"/>");
    auto const* spacing = root_as<Spacing>(result);
    ASSERT_TRUE(spacing);
    EXPECT_FALSE(spacing->before.value());
    EXPECT_EQ(spacing->after.value(), 720u);
    EXPECT_EQ(spacing->line.value(), -240);
    EXPECT_EQ(spacing->line_rule.value(), ST_LineSpacingRule::Exact);
    EXPECT_EQ(spacing->before_autospacing.value(), OnOff(OnOff::State::Zero));
    EXPECT_EQ(spacing->after_autospacing.value(), OnOff(OnOff::State::True));
    EXPECT_FALSE(spacing->after_lines.value());
    EXPECT_FALSE(spacing->before_lines.present());
    EXPECT_TRUE(spacing->attributes.empty());
}

TEST(Tab, WritesValLeaderPosThenTheRest)
{
    expect_round_trips({
        // The tab character of a run.
        { "<w:tab/>", "<w:tab />" },
        { "<w:tab w:val=\"decimal\" w:leader=\"dot\" w:pos=\"5040\"/>", "<w:tab w:val=\"decimal\" w:leader=\"dot\" w:pos=\"5040\" />" },
        { "<w:tab w:pos=\"720\" w:val=\"left\"/>", "<w:tab w:val=\"left\" w:pos=\"720\" />" },
        // Words and numbers it cannot interpret stay as written.
        { "<w:tab w:val=\"Left\" w:leader=\"dash\" w:pos=\"1.5\"/>", "<w:tab w:val=\"Left\" w:leader=\"dash\" w:pos=\"1.5\" />" },
        { "<w:tab w:val=\"\" w:pos=\"+720\"/>", "<w:tab w:val=\"\" w:pos=\"+720\" />" },
        { "<w:tab w:val=\"a&amp;b\"/>", "<w:tab w:val=\"a&amp;b\" />" },
        { "<w:tab w14:paraId=\"1\" w:val=\"left\"/>", "<w:tab w:val=\"left\" w14:paraId=\"1\" />" },
        { "<w:tab w:val=\"left\">text</w:tab>", "<w:tab w:val=\"left\" />" },
        { "<w:tab w:val=\"left\"><w:b></w:b></w:tab>", "<w:tab w:val=\"left\" />" },
        { "<w:tab w:val=\"left\">", "<w:tab w:val=\"left\" />", { "expected to see a closing tag for: w:tab" } },
    });
}

TEST(Tab, ReadsValuesForLayout)
{
    struct Case {
        char const* xml;
        std::optional<ST_TabJc> val;
        std::optional<ST_TabTlc> leader;
        std::optional<int32_t> pos;
    };
    Case const cases[] = {
        { "<w:tab w:val=\"start\" w:leader=\"middleDot\" w:pos=\"-1440\"/>", ST_TabJc::Start, ST_TabTlc::MiddleDot, -1440 },
        { "<w:tab w:val=\"clear\" w:leader=\"none\" w:pos=\"0720\"/>", ST_TabJc::Clear, ST_TabTlc::None, 720 },
        { "<w:tab w:val=\"Left\" w:leader=\"dash\" w:pos=\"2147483648\"/>", {}, {}, {} },
        { "<w:tab w:val=\"bar\" w:pos=\"1in\"/>", ST_TabJc::Bar, {}, 1440 },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* tab = root_as<Tab>(result);
        ASSERT_TRUE(tab) << c.xml;
        EXPECT_EQ(tab->val.value(), c.val) << c.xml;
        EXPECT_EQ(tab->leader.value(), c.leader) << c.xml;
        EXPECT_EQ(tab->pos.value(), c.pos) << c.xml;
    }
}
