#include "quarvel/uis/modals/FontFields.h"

#include "docx/core/PartReader.h"
#include "docx/elements/theme/Theme.h"
#include "rendering/text/FontChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel::app {

namespace {

docx::RPr rpr(std::string_view children)
{
    return docx::parse_fixed<docx::RPr>(
        "<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + std::string(children) + "</w:rPr>");
}

std::string written(docx::RPr const& properties)
{
    std::string xml;
    for (auto const& child : properties.children)
        xml += docx::write_element_to_string(child);
    return xml;
}

rendering::ThemeFonts calibri_theme()
{
    auto theme = docx::parse_fixed<docx::ATheme>(
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\"><a:themeElements>"
        "<a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
        "</a:themeElements></a:theme>");
    return rendering::ThemeFonts(theme);
}

}

TEST(FontFields, StyleKinds)
{
    struct Case {
        char const* properties;
        rendering::FontStyle style;
    };
    Case const cases[] = {
        { "", rendering::FontStyle::Regular },
        { "<w:b/>", rendering::FontStyle::Bold },
        { "<w:b w:val=\"false\"/><w:i w:val=\"1\"/>", rendering::FontStyle::Italic },
        { "<w:b w:val=\"on\"/><w:i/>", rendering::FontStyle::BoldItalic },
        { "<w:b w:val=\"0\"/><w:i w:val=\"off\"/>", rendering::FontStyle::Regular },
        { "<w:bCs/><w:iCs/>", rendering::FontStyle::Regular },
    };
    for (auto const& c : cases)
        EXPECT_EQ(font_style(rpr(c.properties)), c.style) << c.properties;
}

TEST(FontFields, StylePickerWritesBoldAndItalic)
{
    struct Case {
        char const* before;
        rendering::FontStyle chosen;
        char const* after;
    };
    Case const cases[] = {
        { "<w:i/>", rendering::FontStyle::Bold, "<w:b /><w:i w:val=\"off\" />" },
        { "", rendering::FontStyle::BoldItalic, "<w:b /><w:i w:val=\"on\" />" },
        { "<w:b/><w:i w:val=\"true\"/>", rendering::FontStyle::Regular, "<w:b w:val=\"off\" /><w:i w:val=\"off\" />" },
        // A toggle already as chosen stays as written.
        { "<w:b w:val=\"1\"/>", rendering::FontStyle::BoldItalic, "<w:b w:val=\"1\" /><w:i w:val=\"on\" />" },
    };
    for (auto const& c : cases) {
        auto properties = rpr(c.before);
        set_font_style(properties, c.chosen);
        EXPECT_EQ(written(properties), c.after) << c.before;
        EXPECT_EQ(font_style(properties), c.chosen);
    }
}

TEST(FontFields, UnderlineDisplayAndChoice)
{
    struct Case {
        char const* properties;
        UnderlineChoice shown;
        std::string_view key;
    };
    Case const cases[] = {
        { "", UnderlineChoice::None, "rpr.underline.none" },
        { "<w:u w:val=\"none\"/>", UnderlineChoice::None, "rpr.underline.none" },
        { "<w:u w:val=\"bogus\"/>", UnderlineChoice::None, "rpr.underline.none" },
        { "<w:u w:val=\"single\"/>", UnderlineChoice::Single, "rpr.underline.single" },
        { "<w:u w:val=\"double\"/>", UnderlineChoice::Double, "rpr.underline.double" },
        { "<w:u w:val=\"wavyDouble\" w:color=\"FF0000\"/>", UnderlineChoice::Other, "other" },
        { "<w:u w:val=\"words\"/>", UnderlineChoice::Other, "other" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(underline_choice(rpr(c.properties)), c.shown) << c.properties;
        EXPECT_EQ(underline_choice_key(underline_choice(rpr(c.properties))), c.key) << c.properties;
    }
    // A new style keeps the colour of the underline.
    auto wavy = rpr("<w:u w:val=\"wavyDouble\" w:color=\"FF0000\" w:themeColor=\"accent2\"/>");
    set_underline(wavy, UnderlineChoice::Single);
    EXPECT_EQ(written(wavy), "<w:u w:val=\"single\" w:color=\"FF0000\" w:themeColor=\"accent2\" />");
    auto plain = rpr("");
    set_underline(plain, UnderlineChoice::Double);
    EXPECT_EQ(written(plain), "<w:u w:val=\"double\" />");
}

TEST(FontFields, FamilyResolvesThemeFontsAndKeepsOtherScripts)
{
    auto const theme = calibri_theme();
    EXPECT_EQ(current_font_name(rpr(""), theme), "Times New Roman");
    EXPECT_EQ(current_font_name(rpr("<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\"/>"), theme), "Calibri");
    EXPECT_EQ(current_font_name(rpr("<w:rFonts w:ascii=\"Gar &amp; Co\"/>"), theme), "Gar & Co");

    std::vector<std::string> const names { "Arial", "calibri", "Calibri", "Times New Roman" };
    EXPECT_EQ(listed_font(names, "Calibri"), 1u);
    EXPECT_EQ(listed_font(names, "TIMES NEW ROMAN"), 3u);
    EXPECT_EQ(listed_font(names, "Uninstalled Sans"), std::nullopt);

    auto themed = rpr("<w:rFonts w:hint=\"eastAsia\" w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" w:eastAsia=\"MS Mincho\" "
                      "w:eastAsiaTheme=\"minorEastAsia\" w:cs=\"Mangal\"/>");
    set_font_family(themed, "Arial & Co");
    EXPECT_EQ(written(themed), "<w:rFonts w:hint=\"eastAsia\" w:ascii=\"Arial &amp; Co\" w:hAnsi=\"Arial &amp; Co\" w:eastAsia=\"MS Mincho\" "
                               "w:cs=\"Mangal\" w:eastAsiaTheme=\"minorEastAsia\" />");
    EXPECT_EQ(current_font_name(themed, theme), "Arial & Co");
}

TEST(FontFields, SizeAndEffects)
{
    EXPECT_EQ(font_size_points(rpr("<w:sz w:val=\"21\"/>")), 10.5);
    EXPECT_EQ(font_size_points(rpr("")), std::nullopt);
    auto sized = rpr("<w:sz w:val=\"21\"/>");
    set_font_size(sized, 0);
    EXPECT_EQ(written(sized), "<w:sz w:val=\"21\" />") << "a size of 0 would hide the text";
    set_font_size(sized, 24);
    EXPECT_EQ(written(sized), "<w:sz w:val=\"24\" />");

    auto scripts = rpr("<w:vertAlign w:val=\"subscript\"/>");
    EXPECT_TRUE(script_checked(scripts, Script::Subscript));
    set_script(scripts, Script::Superscript, true);
    EXPECT_TRUE(script_checked(scripts, Script::Superscript));
    EXPECT_FALSE(script_checked(scripts, Script::Subscript));
    set_script(scripts, Script::Superscript, false);
    EXPECT_EQ(written(scripts), "<w:vertAlign w:val=\"baseline\" />");

    auto effects = rpr("<w:strike w:val=\"true\"/>");
    EXPECT_TRUE(effect_checked(effects, docx::Kind::Strike));
    EXPECT_FALSE(effect_checked(effects, docx::Kind::Dstrike));
    set_effect(effects, docx::Kind::Strike, false);
    set_effect(effects, docx::Kind::Vanish, true);
    EXPECT_EQ(written(effects), "<w:strike w:val=\"off\" /><w:vanish w:val=\"on\" />");
}

}

namespace quarvel::app {

TEST(FontFields, SizeFieldShowsAndReadsHalfPoints)
{
    struct Case {
        char const* before;
        char const* shown;
        char const* typed;
        char const* after; // nullptr: nothing changed
    };
    Case const cases[] = {
        { "<w:sz w:val=\"21\"/>", "10.5", "12", "<w:sz w:val=\"24\" />" },
        { "<w:sz w:val=\"24\"/>", "12", "12.3", "<w:sz w:val=\"25\" />" },
        { "<w:sz w:val=\"24\"/>", "12", "12.2", nullptr },
        { "<w:sz w:val=\"24\"/>", "12", "+9", "<w:sz w:val=\"18\" />" },
        // Empty, junk and 0 leave the size: a size of 0 makes the text vanish.
        { "<w:sz w:val=\"24\"/>", "12", "", nullptr },
        { "<w:sz w:val=\"24\"/>", "12", "-", nullptr },
        { "<w:sz w:val=\"24\"/>", "12", "1a", nullptr },
        { "<w:sz w:val=\"24\"/>", "12", "0", nullptr },
        { "", "", "", nullptr },
        { "", "", "11", "<w:sz w:val=\"22\" />" },
    };
    for (auto const& c : cases) {
        auto properties = rpr(c.before);
        EXPECT_EQ(font_size_text(properties), c.shown) << c.before;
        std::string const unchanged = written(properties);
        EXPECT_EQ(type_font_size(properties, c.typed), c.after != nullptr) << c.before << " typed " << c.typed;
        EXPECT_EQ(written(properties), c.after ? c.after : unchanged) << c.before << " typed " << c.typed;
    }
}

}
