#include "docx/core/PartReader.h"
#include "docx/core/Element.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fonts/Font.h"
#include "docx/elements/fonts/FontKey.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/theme/Theme.h"
#include "rendering/LayoutContext.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/FontSubstitutes.h"
#include "rendering/fonts/SystemFontScan.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/text/FontChoice.h"
#include "rendering/text/RunStyle.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using quarvel::stdx::Color;

namespace {

docx::Element run_properties(std::string const& content)
{
    return docx::parse_fixed_element("<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + content + "</w:rPr>");
}

docx::ATheme theme()
{
    return docx::parse_fixed<docx::ATheme>(
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements><a:fontScheme name=\"t\">"
        "<a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"Courier New\"/><a:cs typeface=\"\"/></a:minorFont>"
        "</a:fontScheme></a:themeElements></a:theme>");
}

struct Applied {
    RunStyle style;
    LayoutContext context;
};

RunStyle apply(LayoutContext& context, std::string const& text, std::string const& properties)
{
    auto element = run_properties(properties);
    auto theme_record = theme();
    FontChooser fonts(context, theme_record);
    RunStyle style = RunStyle::plain(text, context.points_per_unit);
    style.apply_run_properties(element.as<docx::RPr>(), fonts);
    return style;
}

RunStyle apply(std::string const& text, std::string const& properties)
{
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    return apply(context, text, properties);
}

}

TEST(FontChoice, ScriptSlotsOfFirstCharacters)
{
    struct Case {
        char32_t character;
        ScriptSlot slot;
    };
    Case const cases[] = {
        { U'a', ScriptSlot::Ascii }, { 0x05D0, ScriptSlot::Ascii }, { 0x00E9, ScriptSlot::HAnsi }, { 0x0101, ScriptSlot::HAnsi },
        { 0x65E5, ScriptSlot::EastAsia }, { 0x0531, ScriptSlot::Other }, { 0x0085, ScriptSlot::Other }, { 0x03D5, ScriptSlot::Other },
        { 0xF0B7, ScriptSlot::HAnsi }, { 0xFB1D, ScriptSlot::Ascii }, { 0xFF21, ScriptSlot::EastAsia }, { 0x1F600, ScriptSlot::Other },
    };
    for (auto const& c : cases)
        EXPECT_EQ(script_slot(c.character), c.slot) << std::hex << uint32_t(c.character);
    EXPECT_EQ(text_script_slot(""), ScriptSlot::Ascii);
}

TEST(FontChoice, FamilyByNameScriptAndFace)
{
    struct Case {
        char const* name;
        char const* text;
        char const* properties;
        FontFamily expected;
    };
    Case const cases[] = {
        { "Calibri bold", "abc", "<w:rFonts w:ascii=\"Calibri\"/><w:b/>", FontFamily::named("calibri bold") },
        { "Calibri bold italic", "abc", "<w:rFonts w:ascii=\"Calibri\"/><w:b/><w:i/>", FontFamily::named("calibri bold italic") },
        { "first letter a", "abc", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Courier New\"/>", FontFamily::named("arial") },
        { "first letter é", "\u00e9t\u00e9", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Courier New\"/>", FontFamily::named("courier new") },
        { "Hebrew uses ascii", "\u05d0\u05d1", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Courier New\"/>", FontFamily::named("arial") },
        { "U+65E5 uses eastAsia", "\u65e5", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"Cambria\"/>", FontFamily::named("cambria") },
        { "U+65E5 uses eastAsiaTheme", "\u65e5", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"Cambria\" w:eastAsiaTheme=\"minorEastAsia\"/>", FontFamily::named("courier new") },
        { "U+0101 uses hAnsi", "\u0101", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Calibri\"/>", FontFamily::named("calibri") },
        { "U+0531 uses ascii, not its theme", "\u0531", "<w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"majorAscii\"/>", FontFamily::named("arial") },
        { "theme minorHAnsi over ascii", "abc", "<w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"minorHAnsi\"/>", FontFamily::named("calibri") },
        { "only hAnsi on ASCII text", "abc", "<w:rFonts w:hAnsi=\"Arial\"/>", FontFamily::named("times new roman") },
        { "SyMbOl", "abc", "<w:rFonts w:ascii=\"SyMbOl\"/><w:b/>", FontFamily::symbol() },
        { "unknown name takes the configuration's default", "abc", "<w:rFonts w:ascii=\"No Such Font\"/>", FontFamily::named("noto sans") },
        { "start-up name keeps Noto", "abc", "<w:rFonts w:ascii=\"Noto\"/>", FontFamily::noto() },
        { "no fonts keeps Noto", "abc", "<w:b/>", FontFamily::noto() },
        { "Wingdings stand-in", "abc", "<w:rFonts w:ascii=\"Wingdings\"/>", FontFamily::named("wingdings") },
        { "escaped name", "abc", "<w:rFonts w:ascii=\"Times New &#82;oman\"/>", FontFamily::named("times new roman") },
    };
    for (auto const& c : cases)
        EXPECT_EQ(apply(c.text, c.properties).font_family, c.expected) << c.name;
}

TEST(FontChoice, AMissingFontTakesTheFaceTheFontConfigurationPutsInItsPlace)
{
    // The built-in fonts only: a missing family takes its metric-compatible face, else one of
    // the same kind, with its bold and italic faces.
    struct Case {
        char const* properties;
        FontFamily expected;
    };
    Case const cases[] = {
        { "<w:rFonts w:ascii=\"Georgia\"/>", FontFamily::named("noto serif") },
        { "<w:rFonts w:ascii=\"Georgia\"/><w:b/>", FontFamily::named("noto serif bold") },
        { "<w:rFonts w:ascii=\"Garamond\"/><w:i/>", FontFamily::named("noto serif italic") },
        // The families lawyers' documents name that have metric-compatible URW faces.
        { "<w:rFonts w:ascii=\"Palatino\"/>", FontFamily::named("palatino") },
        { "<w:rFonts w:ascii=\"Palatino Linotype\"/><w:b/>", FontFamily::named("palatino linotype bold") },
        { "<w:rFonts w:ascii=\"Book Antiqua\"/><w:i/>", FontFamily::named("book antiqua italic") },
        { "<w:rFonts w:ascii=\"Bookman Old Style\"/><w:b/><w:i/>", FontFamily::named("bookman old style bold italic") },
        { "<w:rFonts w:ascii=\"Century Schoolbook\"/>", FontFamily::named("century schoolbook") },
        { "<w:rFonts w:ascii=\"Century Gothic\"/>", FontFamily::named("century gothic") },
        // Those that still fall back to a face of their kind.
        { "<w:rFonts w:ascii=\"Arial Black\"/>", FontFamily::named("noto sans") },
        { "<w:rFonts w:ascii=\"Comic Sans MS\"/>", FontFamily::named("noto sans") },
        { "<w:rFonts w:ascii=\"Times\"/>", FontFamily::named("times new roman") },
        { "<w:rFonts w:ascii=\"Helvetica\"/><w:b/><w:i/>", FontFamily::named("arial bold italic") },
        { "<w:rFonts w:ascii=\"Courier\"/>", FontFamily::named("courier new") },
        { "<w:rFonts w:ascii=\"Consolas\"/>", FontFamily::named("courier new") },
        { "<w:rFonts w:ascii=\"Verdana\"/>", FontFamily::named("noto sans") },
        { "<w:rFonts w:ascii=\"No Such Family\"/>", FontFamily::named("noto sans") },
        { "<w:rFonts w:ascii=\"Cambria\"/>", FontFamily::named("cambria") },
        { "<w:rFonts w:ascii=\"Liberation Serif\"/>", FontFamily::named("liberation serif") },
    };
    for (auto const& c : cases)
        EXPECT_EQ(apply("abc", c.properties).font_family, c.expected) << c.properties;

    // Names no configuration can read keep the run's family.
    std::string const huge = "<w:rFonts w:ascii=\"" + std::string(1000, 'x') + "\"/>";
    EXPECT_EQ(apply("abc", huge.c_str()).font_family, FontFamily::noto());
    EXPECT_EQ(apply("abc", "<w:rFonts w:ascii=\"\"/>").font_family, FontFamily::noto());
}

// The family names the font dialog lists and writes find their faces, however the faces'
// full names read.
TEST(FontChoice, AFamilyNameFindsTheFaceOfItsStyle)
{
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    auto alias = [&](std::string const& key, std::string const& family, FontStyle style, BuiltinFontFile file) {
        auto data = builtin_font_data(file);
        context.font_registry.system_fonts[key] = SystemFont { key, SystemFont::Source::Builtin, {}, data, 0, family, style };
    };
    alias("serifo regular", "Serifo", FontStyle::Regular, BuiltinFontFile::LiberationSerifRegular);
    alias("serifo bold", "Serifo", FontStyle::Bold, BuiltinFontFile::LiberationSerifBold);
    alias("serifo oblique", "Serifo", FontStyle::Italic, BuiltinFontFile::LiberationSerifItalic);
    context.font_registry.system_families = SystemFontScan::families(context.font_registry.system_fonts);
    struct Case {
        char const* properties;
        FontFamily expected;
    };
    Case const cases[] = {
        { "<w:rFonts w:ascii=\"Serifo\"/>", FontFamily::named("serifo regular") },
        { "<w:rFonts w:ascii=\"serifo\"/><w:b/>", FontFamily::named("serifo bold") },
        { "<w:rFonts w:ascii=\"Serifo\"/><w:i/>", FontFamily::named("serifo oblique") },
        { "<w:rFonts w:ascii=\"Serifo\"/><w:b/><w:i/>", FontFamily::named("serifo bold") },
        { "<w:rFonts w:ascii=\"Calibri\"/><w:b/>", FontFamily::named("calibri bold") },
        { "<w:rFonts w:ascii=\"Calibri Light\"/><w:i/>", FontFamily::named("calibri light") },
    };
    for (auto const& c : cases)
        EXPECT_EQ(apply(context, "abc", c.properties).font_family, c.expected) << c.properties;
}

TEST(FontChoice, AChosenFontIsLoadedAndRegisteredOnce)
{
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    ASSERT_TRUE(context.font_registry.system_fonts.contains("arial bold"));
    RunStyle style = apply(context, "abc", "<w:rFonts w:ascii=\"Arial\"/><w:b/>");
    EXPECT_EQ(style.font_family, FontFamily::named("arial bold"));
    EXPECT_TRUE(context.fonts_changed);
    EXPECT_TRUE(context.font_registry.library.font_bytes.contains("arial bold"));
    EXPECT_TRUE(context.font_registry.library.families.contains(FontFamily::named("arial bold")));
    EXPECT_FALSE(context.font_registry.system_fonts.contains("arial bold"));
    ASSERT_EQ(context.font_registry.added_fonts, std::vector<std::string> { "arial bold" });
    // Asked again, the font is found in the library.
    apply(context, "xyz", "<w:rFonts w:ascii=\"ARIAL\"/><w:b/>");
    EXPECT_EQ(context.font_registry.added_fonts.size(), 1u);
}

TEST(FontChoice, AFontThatFailsToLoadLeavesTheFamily)
{
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    SystemFont missing;
    missing.display_name = "Gone";
    missing.path = "/nonexistent/gone.ttf";
    context.font_registry.system_fonts["gone"] = missing;
    EXPECT_EQ(apply(context, "abc", "<w:rFonts w:ascii=\"Gone\"/>").font_family, FontFamily::noto());
    EXPECT_FALSE(context.font_registry.system_fonts.contains("gone"));
    EXPECT_FALSE(context.fonts_changed);
}

TEST(FontChoice, RegisteringANameKeepsItsCaseInTheAddedList)
{
    LayoutContext context;
    context.register_font("Arial Bold", FontBytes { std::make_shared<FontData const>(FontData::borrowed(builtin_font_data(BuiltinFontFile::LiberationSansBold))), 0 });
    EXPECT_TRUE(context.font_registry.library.font_bytes.contains("arial bold"));
    auto const& names = context.font_registry.library.families.at(FontFamily::named("arial bold"));
    EXPECT_EQ(names, (std::vector<std::string> { "arial bold", "noto", "noto sans symbols", "noto sans symbols 2" }));
    EXPECT_EQ(context.font_registry.added_fonts, std::vector<std::string> { "Arial Bold" });
    EXPECT_TRUE(context.fonts_changed);
}

TEST(RunProperties, FlagsSizesAndColours)
{
    RunStyle sized = apply("abc", "<w:sz w:val=\"24\"/>");
    EXPECT_FLOAT_EQ(sized.font_size, 15.0f); // 12 points at 0.8 points per unit
    EXPECT_EQ(apply("abc", "<w:sz w:val=\"0\"/>").font_size, 0.0f);

    RunStyle caps = apply("stra\u00dfe", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Courier New\"/><w:caps/>");
    EXPECT_EQ(caps.text, "STRASSE");
    RunStyle caps_first = apply("\u00dfa", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Courier New\"/><w:caps/>");
    EXPECT_EQ(caps_first.text, "SSA");
    EXPECT_EQ(caps_first.font_family, FontFamily::named("courier new")); // chosen by ß before the change

    RunStyle flags = apply("abc", "<w:i/><w:b w:val=\"0\"/><w:strike/><w:dstrike w:val=\"true\"/><w:smallCaps/><w:vertAlign w:val=\"superscript\"/><w:u w:val=\"double\"/>");
    EXPECT_TRUE(flags.italic);
    EXPECT_FALSE(flags.bold);
    EXPECT_TRUE(flags.strikethrough && flags.double_strikethrough && flags.small_caps);
    EXPECT_EQ(flags.vertical_align, 1);
    EXPECT_EQ(flags.underline, 2);
    EXPECT_EQ(apply("abc", "<w:u w:val=\"squiggly\"/>").underline, 17);
    EXPECT_EQ(apply("abc", "<w:u/>").underline, 17);
    EXPECT_EQ(apply("abc", "<w:vertAlign w:val=\"subscript\"/>").vertical_align, 2);

    EXPECT_EQ(apply("abc", "<w:color w:val=\"FF0000\"/>").color, (Color { 255, 0, 0, 255 }));
    EXPECT_FALSE(apply("abc", "<w:color w:val=\"auto\"/>").color);
}

TEST(RunProperties, KerningOnlyFromTheSizeTheRunAsksFor)
{
    struct Case {
        char const* properties;
        bool kerning;
    };
    // w:kern is in half-points: 24 kerns text of 12 points and more.
    Case const cases[] = {
        { "<w:sz w:val=\"22\"/>", false },
        { "<w:sz w:val=\"22\"/><w:kern w:val=\"24\"/>", false },
        { "<w:sz w:val=\"24\"/><w:kern w:val=\"24\"/>", true },
        { "<w:sz w:val=\"28\"/><w:kern w:val=\"24\"/>", true },
        { "<w:sz w:val=\"18\"/><w:kern w:val=\"0\"/>", true },
        { "<w:sz w:val=\"28\"/><w:kern w:val=\"big\"/>", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(apply("AV", c.properties).to_format(DarkMode::Off).kerning, c.kerning) << c.properties;
}

TEST(RunProperties, ShadingThenHighlight)
{
    struct Case {
        char const* properties;
        std::optional<Color> background;
    };
    Case const cases[] = {
        { "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/>", Color { 0, 255, 0, 255 } },
        { "<w:shd w:val=\"solid\" w:fill=\"00FF00\"/>", Color { 0, 255, 0, 255 } },
        { "<w:shd w:fill=\"00FF00\"/>", Color { 0, 255, 0, 255 } },
        { "<w:shd w:val=\"pct10\" w:fill=\"00FF00\"/>", std::nullopt },
        { "<w:shd w:val=\"clear\" w:fill=\"auto\"/>", std::nullopt },
        // Highlights are solid, over the shading.
        { "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/><w:highlight w:val=\"yellow\"/>", Color { 255, 255, 0, 255 } },
        { "<w:highlight w:val=\"darkBlue\"/>", Color { 0, 0, 0x80, 255 } },
        { "<w:highlight w:val=\"lightGray\"/>", Color { 0xc0, 0xc0, 0xc0, 255 } },
        { "<w:highlight w:val=\"black\"/>", Color { 0, 0, 0, 255 } },
        { "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/><w:highlight w:val=\"darkGray\"/>", Color { 0x80, 0x80, 0x80, 255 } },
        { "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/><w:highlight w:val=\"none\"/>", Color { 0, 255, 0, 255 } },
        { "<w:highlight w:val=\"none\"/>", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(apply("abc", c.properties).background, c.background) << c.properties;
}

TEST(RunProperties, BoldWithoutABoldFaceKeepsItsShade)
{
    // An unknown font takes a face with a bold of its own; one without keeps its regular face
    // and is told apart by its shade.
    RunStyle unknown = apply("abc", "<w:rFonts w:ascii=\"No Such Font\"/><w:b/>");
    EXPECT_EQ(unknown.font_family, FontFamily::named("noto sans bold"));
    EXPECT_EQ(unknown.to_format(DarkMode::Off).color, (Color { 0, 0, 0, 0xff }));
    RunStyle symbols = apply("abc", "<w:rFonts w:ascii=\"Wingdings\"/><w:b/>");
    EXPECT_EQ(symbols.font_family, FontFamily::named("wingdings"));
    EXPECT_EQ(symbols.to_format(DarkMode::Off).color, (Color { 0x14, 0x14, 0x14, 0xff }));
}

TEST(RunProperties, NoPropertiesChangeNothing)
{
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    auto theme_record = theme();
    FontChooser fonts(context, theme_record);
    RunStyle style = RunStyle::plain("abc", 0.8f);
    style.bold = true;
    style.apply_run_properties(nullptr, fonts);
    EXPECT_TRUE(style.bold);
}

// East Asian text takes the face the font configuration chooses for its font and language
// among the machine's fonts, when the machine has it: Chinese, Japanese and Korean faces of
// their own for a font it lacks and for one of Latin text only.
TEST(FontChoice, EastAsianTextTakesTheMachinesFaceForItsLanguage)
{
    auto const chinese = FontSubstitutes::for_language("simsun", "zh-cn");
    if (!chinese)
        GTEST_SKIP() << "no face on this machine covers Chinese: scripts/setup.sh installs fonts-noto-cjk";
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    std::vector<std::string> directories { "/usr/share/fonts", "/usr/local/share/fonts" };
    for (auto& [key, font] : SystemFontScan::build(directories))
        context.font_registry.system_fonts.insert_or_assign(key, font);
    context.font_registry.system_families = SystemFontScan::families(context.font_registry.system_fonts);
    struct Case {
        char const* text;
        char const* properties;
        std::string_view language;
        char const* name;
    };
    Case const cases[] = {
        { "\u65e5\u672c", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"SimSun\"/>", "zh-cn", "simsun" },
        { "\u3072\u3089\u304c\u306a", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"MS Mincho\"/>", "ja", "ms mincho" },
        { "\ud55c\uad6d\uc5b4", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"Times New Roman\"/>", "ko", "times new roman" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const chosen = FontSubstitutes::for_language(c.name, c.language);
        ASSERT_TRUE(chosen);
        auto const family = apply(context, c.text, c.properties).font_family;
        EXPECT_EQ(family.name().substr(0, chosen->size()), *chosen);
        EXPECT_NE(family, FontFamily::named("times new roman"));
    }
    // Latin text of the same fonts keeps its own.
    EXPECT_EQ(apply(context, "abc", "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"SimSun\"/>").font_family, FontFamily::named("arial"));
}
