#include "RoundTripCase.h"

#include "docx/elements/run/RFonts.h"
#include "docx/elements/run/Shd.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(RFonts, WritesItsAttributesInSchemaOrder)
{
    expect_round_trips({
        { "<w:rFonts/>", "<w:rFonts />" },
        { "<w:rFonts w:cstheme=\"minorBidi\" w:cs=\"Arial\" w:eastAsiaTheme=\"minorEastAsia\" w:hAnsiTheme=\"minorHAnsi\" w:asciiTheme=\"minorHAnsi\" "
          "w:eastAsia=\"MS Mincho\" w:hAnsi=\"Calibri\" w:ascii=\"Calibri\" w:hint=\"eastAsia\"/>",
            "<w:rFonts w:hint=\"eastAsia\" w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"MS Mincho\" w:cs=\"Arial\" w:asciiTheme=\"minorHAnsi\" "
            "w:hAnsiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"minorBidi\" />" },
        // Words it does not know, empty names and other attributes are kept.
        { "<w:rFonts w:hint=\"cs\" w:asciiTheme=\"MajorAscii\" w:ascii=\"\"/>", "<w:rFonts w:hint=\"cs\" w:ascii=\"\" w:asciiTheme=\"MajorAscii\" />" },
        { "<w:rFonts w:csTheme=\"x\" ascii=\"y\" w:ascii=\"A&amp;B\"/>", "<w:rFonts w:ascii=\"A&amp;B\" w:csTheme=\"x\" ascii=\"y\" />" },
        { "<w:rFonts w:ascii=\"A\">text<w:b/></w:rFonts>", "<w:rFonts w:ascii=\"A\" />" },
        { "<w:rFonts w:ascii=\"A\">", "<w:rFonts w:ascii=\"A\" />", { "expected to see a closing tag for: w:rFonts" } },
    });
}

TEST(RFonts, ReadsFontsAndThemes)
{
    auto result = read("<w:rFonts w:hint=\"eastAsia\" w:ascii=\"Times New Roman\" w:asciiTheme=\"majorAscii\" w:cstheme=\"bogus\"/>");
    auto const* fonts = root_as<RFonts>(result);
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->hint.value(), ST_Hint::EastAsia);
    EXPECT_EQ(fonts->ascii.text(), "Times New Roman");
    EXPECT_FALSE(fonts->h_ansi.present());
    EXPECT_EQ(fonts->ascii_theme.value(), ST_Theme::MajorAscii);
    EXPECT_FALSE(fonts->cs_theme.value());
    EXPECT_EQ(fonts->cs_theme.text(), "bogus");

    RFonts other = fonts->with_ascii("Arial");
    EXPECT_EQ(other.ascii, "Arial");
    EXPECT_EQ(fonts->ascii, "Times New Roman");
    EXPECT_EQ(other.ascii_theme, fonts->ascii_theme);
}

TEST(Shd, WritesItsAttributesInSchemaOrder)
{
    expect_round_trips({
        { "<w:shd/>", "<w:shd />" },
        { "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>", "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\" />" },
        { "<w:shd w:fill=\"FFFF00\" w:color=\"auto\" w:val=\"clear\"/>", "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\" />" },
        { "<w:shd w:themeFillShade=\"BF\" w:themeFillTint=\"66\" w:themeFill=\"accent1\" w:themeShade=\"80\" w:themeTint=\"99\" w:themeColor=\"text1\" "
          "w:fill=\"ffff00\" w:color=\"F00\" w:val=\"pct37\"/>",
            "<w:shd w:val=\"pct37\" w:color=\"F00\" w:themeColor=\"text1\" w:themeTint=\"99\" w:themeShade=\"80\" w:fill=\"ffff00\" w:themeFill=\"accent1\" "
            "w:themeFillTint=\"66\" w:themeFillShade=\"BF\" />" },
        // Values it cannot read are kept as written; so are other attributes.
        { "<w:shd w:val=\"Clear\" w:fill=\"#FFFF00\" w:themeFill=\"Accent1\" w:themeFillTint=\"+F\" w:themeTint=\"abc\" x:fill=\"1\" fill=\"2\"/>",
            "<w:shd w:val=\"Clear\" w:themeTint=\"abc\" w:fill=\"#FFFF00\" w:themeFill=\"Accent1\" w:themeFillTint=\"+F\" x:fill=\"1\" fill=\"2\" />" },
        { "<w:shd w:val=\"clear\"><w:b></w:b></w:shd>", "<w:shd w:val=\"clear\" />" },
    });
}

TEST(Shd, ReadsValuesForLayout)
{
    auto result = read("<w:shd w:val=\"thinReverseDiagStripe\" w:color=\"auto\" w:fill=\"f00\" w:themeFill=\"accent6\" w:themeFillTint=\"+F\" "
                       "w:themeFillShade=\"G0\"/>");
    auto const* shading = root_as<Shd>(result);
    ASSERT_TRUE(shading);
    EXPECT_EQ(shading->val.value(), ST_Shd::ThinReverseDiagStripe);
    EXPECT_TRUE(shading->color.value()->is_auto);
    EXPECT_EQ(shading->fill.value()->text(), "FF0000");
    EXPECT_EQ(shading->theme_fill.value(), ST_ThemeColor::Accent6);
    EXPECT_EQ(shading->theme_fill_tint.value(), 15);
    EXPECT_FALSE(shading->theme_fill_shade.value());
    EXPECT_FALSE(shading->theme_color.present());
}
