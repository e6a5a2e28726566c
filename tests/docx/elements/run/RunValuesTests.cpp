#include "RoundTripCase.h"

#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(RunToggles, WriteTheirValueAsRead)
{
    expect_round_trips({
        { "<w:b/>", "<w:b />" },
        { "<w:b w:val=\"false\"/>", "<w:b w:val=\"false\" />" },
        { "<w:i w:val=\"on\"/>", "<w:i w:val=\"on\" />" },
        { "<w:iCs w:val=\"0\"/>", "<w:iCs w:val=\"0\" />" },
        // The spelling of on is kept on w:caps and w:vanish too.
        { "<w:caps w:val=\"true\"/>", "<w:caps w:val=\"true\" />" },
        { "<w:vanish w:val=\"1\"/>", "<w:vanish w:val=\"1\" />" },
        { "<w:strike/>", "<w:strike />" },
        { "<w:dstrike w:val=\"1\"/>", "<w:dstrike w:val=\"1\" />" },
        { "<w:smallCaps w:val=\"off\"/>", "<w:smallCaps w:val=\"off\" />" },
        // Unknown words and other attributes are kept.
        { "<w:noProof w:val=\"TRUE\"/>", "<w:noProof w:val=\"TRUE\" />" },
        { "<w:bCs x:y=\"1\" w:val=\"False\"/>", "<w:bCs w:val=\"False\" x:y=\"1\" />" },
        { "<w:b>text<!--c--></w:b>", "<w:b />" },
        { "<w:b><w:i/></w:b>", "<w:b />" },
        // A nested element with its own end tag no longer ends the toggle early.
        { "<w:rPr><w:b><w:i></w:i></w:b><w:sz w:val=\"2\"/></w:rPr>", "<w:rPr><w:b /><w:sz w:val=\"2\" /></w:rPr>" },
    });
}

TEST(RunValues, WriteTheirValueAsRead)
{
    expect_round_trips({
        { "<w:sz w:val=\"24\"/>", "<w:sz w:val=\"24\" />" },
        { "<w:sz w:val=\"+24\"/>", "<w:sz w:val=\"+24\" />" },
        { "<w:sz w:val=\"12pt\"/>", "<w:sz w:val=\"12pt\" />" },
        { "<w:sz/>", "<w:sz />" },
        { "<w:szCs w:val=\"-2\"/>", "<w:szCs w:val=\"-2\" />" },
        { "<w:kern w:val=\"4294967296\"/>", "<w:kern w:val=\"4294967296\" />" },
        { "<w:rStyle w:val=\"A&amp;B\"/>", "<w:rStyle w:val=\"A&amp;B\" />" },
        { "<w:rStyle/>", "<w:rStyle />" },
        { "<w:vertAlign w:val=\"Superscript\"/>", "<w:vertAlign w:val=\"Superscript\" />" },
        { "<w:highlight w:val=\"darkGray\"/>", "<w:highlight w:val=\"darkGray\" />" },
        { "<w:highlight w:val=\"grey\"/>", "<w:highlight w:val=\"grey\" />" },
        // w:u and w:color keep their other attributes, after w:val.
        { "<w:u w:color=\"FF0000\" w:val=\"dash\" w:themeColor=\"accent1\"/>", "<w:u w:val=\"dash\" w:color=\"FF0000\" w:themeColor=\"accent1\" />" },
        { "<w:u w:val=\"Double\"/>", "<w:u w:val=\"Double\" />" },
        { "<w:u/>", "<w:u />" },
        { "<w:color w:val=\"000080\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>", "<w:color w:val=\"000080\" w:themeColor=\"accent1\" w:themeShade=\"BF\" />" },
        { "<w:color w:val=\"Auto\"/>", "<w:color w:val=\"Auto\" />" },
        { "<w:color w:val=\"#FF0000\"/>", "<w:color w:val=\"#FF0000\" />" },
        { "<w:color w:val=\"ffffff\"></w:color>", "<w:color w:val=\"ffffff\" />" },
        { "<w:vertAlign w:val=\"superscript\"><w:sz></w:sz></w:vertAlign>", "<w:vertAlign w:val=\"superscript\" />" },
    });
}

TEST(RunValues, ReadValuesForLayout)
{
    auto value_of = [](char const* xml) { return read(xml); };
    struct SizeCase {
        char const* xml;
        std::optional<uint64_t> size;
    };
    SizeCase const sizes[] = {
        { "<w:sz w:val=\"24\"/>", 24 }, { "<w:sz w:val=\"+24\"/>", 24 }, { "<w:sz w:val=\"024\"/>", 24 }, { "<w:sz w:val=\"12pt\"/>", 24 },
        { "<w:sz w:val=\"0.5in\"/>", 72 }, { "<w:sz w:val=\"-2\"/>", {} }, { "<w:sz w:val=\"-2pt\"/>", {} }, { "<w:sz w:val=\"2.5\"/>", {} },
        { "<w:sz w:val=\"18446744073709551615\"/>", UINT64_MAX }, { "<w:sz w:val=\"18446744073709551616\"/>", {} }, { "<w:sz/>", {} },
    };
    for (auto const& c : sizes) {
        auto result = value_of(c.xml);
        EXPECT_EQ(root_as<Sz>(result)->val.value(), c.size) << c.xml;
    }
    struct ColorCase {
        char const* xml;
        std::optional<std::string> color;
    };
    ColorCase const colors[] = {
        { "<w:color w:val=\"auto\"/>", "auto" }, { "<w:color w:val=\"ffffff\"/>", "FFFFFF" }, { "<w:color w:val=\"F00\"/>", "FF0000" },
        { "<w:color w:val=\"Auto\"/>", {} }, { "<w:color w:val=\"red\"/>", {} }, { "<w:color w:val=\"12345\"/>", {} }, { "<w:color w:val=\"#FF0000\"/>", {} },
    };
    for (auto const& c : colors) {
        auto result = value_of(c.xml);
        auto const& val = root_as<Color>(result)->val.value();
        EXPECT_EQ(val ? std::optional<std::string>(val->text()) : std::nullopt, c.color) << c.xml;
    }
    auto highlight = value_of("<w:highlight w:val=\"lightGray\"/>");
    EXPECT_EQ(root_as<Highlight>(highlight)->val.value(), ST_HighlightColor::LightGray);
    auto unknown = value_of("<w:highlight w:val=\"Yellow\"/>");
    EXPECT_FALSE(root_as<Highlight>(unknown)->val.value());
    auto kern = value_of("<w:kern w:val=\"4294967295\"/>");
    EXPECT_EQ(root_as<Kern>(kern)->val.value(), UINT32_MAX);
}
