#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"

#include "docx/core/TextSink.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;

TEST(KeptAttributes, HoldsAttributesAsOnePieceOfText)
{
    KeptAttributes kept;
    EXPECT_TRUE(kept.empty());
    kept.append("w:rsidR", "00A1");
    kept.append("x:q", "say \"hi\"");
    kept.append("w:e", "a&amp;b");
    EXPECT_EQ(kept.text(), " w:rsidR=\"00A1\" x:q=\"say &quot;hi&quot;\" w:e=\"a&amp;b\"");
    EXPECT_EQ(kept.find("w:e"), "a&amp;b");
    EXPECT_EQ(kept.find("x:q"), "say &quot;hi&quot;");
    EXPECT_FALSE(kept.find("w:rsid"));
    EXPECT_EQ(kept.list(), (Attributes { { "w:rsidR", "00A1" }, { "x:q", "say &quot;hi&quot;" }, { "w:e", "a&amp;b" } }));

    kept.set("x:q", "1");
    kept.set("w:new", "2");
    EXPECT_EQ(kept.text(), " w:rsidR=\"00A1\" x:q=\"1\" w:e=\"a&amp;b\" w:new=\"2\"");
    EXPECT_TRUE(kept.remove("w:rsidR"));
    EXPECT_FALSE(kept.remove("w:rsidR"));
    EXPECT_TRUE(kept.remove("w:new"));
    EXPECT_EQ(kept.text(), " x:q=\"1\" w:e=\"a&amp;b\"");

    TextSink sink;
    kept.write(sink);
    EXPECT_EQ(sink.buffer(), kept.text());
}

TEST(AttributeValue, UniversalMeasures)
{
    struct Case {
        char const* text;
        Sign sign;
        std::optional<double> points;
    };
    Case const cases[] = {
        { "12pt", Sign::Positive, 12 }, { "1in", Sign::Positive, 72 }, { "2.54cm", Sign::Positive, 72 }, { "25.4mm", Sign::Positive, 72 },
        { "1pc", Sign::Positive, 12 }, { "1pi", Sign::Positive, 12 }, { "0.5in", Sign::Positive, 36 }, { "-1in", Sign::Any, -72 },
        { "-1in", Sign::Positive, {} }, { "1 in", Sign::Any, {} }, { ".5in", Sign::Any, {} }, { "1.in", Sign::Any, {} }, { "1e2pt", Sign::Any, {} },
        { "+1in", Sign::Any, {} }, { "1em", Sign::Any, {} }, { "pt", Sign::Any, {} }, { "12", Sign::Any, {} }, { "", Sign::Any, {} },
    };
    for (auto const& c : cases) {
        auto points = universal_measure_points(c.text, c.sign);
        ASSERT_EQ(points.has_value(), c.points.has_value()) << c.text;
        if (points) {
            EXPECT_NEAR(*points, *c.points, 1e-9) << c.text;
        }
    }
}

TEST(AttributeValue, KeepsTheTextAsWrittenBesideTheValue)
{
    struct Case {
        char const* text;
        std::optional<int32_t> signed_twips;
        std::optional<uint32_t> unsigned_twips;
    };
    Case const cases[] = {
        { "720", 720, 720u }, { "+720", 720, 720u }, { "-720", -720, {} }, { "1in", 1440, 1440u }, { "-1in", -1440, {} },
        { "0.1mm", 6, 6u }, { "99999999in", {}, {} }, { "abc", {}, {} }, { "", {}, {} },
    };
    for (auto const& c : cases) {
        auto signed_value = read_signed_twips(c.text);
        EXPECT_EQ(signed_value.value, c.signed_twips) << c.text;
        EXPECT_EQ(signed_value.text, c.text);
        auto unsigned_value = read_unsigned_twips(c.text);
        EXPECT_EQ(unsigned_value.value, c.unsigned_twips) << c.text;
        EXPECT_EQ(unsigned_value.text, c.text);
    }
    EXPECT_EQ(half_points_from_measure("10.5pt"), 21u);
    EXPECT_EQ(read_long_hex("00ab12CD").value, 0x00AB12CDu);
    EXPECT_FALSE(read_long_hex("0ab12CD").value);
    EXPECT_EQ(read_uchar_hex("+F").value, 15);
    EXPECT_EQ(read_short_hex("F0b7").value, 0xF0B7);
    EXPECT_EQ(read_on_off("off").value, OnOff(OnOff::State::Off));
    EXPECT_FALSE(read_on_off("Off").value);
    EXPECT_EQ(read_word<ST_TabJc>("num").value, ST_TabJc::Num);
    EXPECT_FALSE(parse_color("AUTO"));
    EXPECT_TRUE(parse_color("auto")->is_auto);

    // A value set by the program replaces the text.
    EXPECT_EQ(attribute_of(int32_t { -5 }), (AttributeValue<int32_t> { -5, "-5" }));
    EXPECT_EQ(attribute_of(OnOff(OnOff::State::One)).text, "1");
    EXPECT_EQ(word_attribute_of(ST_TabTlc::MiddleDot).text, "middleDot");
}
