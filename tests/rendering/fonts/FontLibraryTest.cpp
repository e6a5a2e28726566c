/*
 * Checks which fonts and family lists a library starts with, what registering a font adds to them,
 * and how glyph coverage is adjusted for light and dark pages. Families map to ordered lists of
 * font keys, so the tests compare whole lists, order included.
 */
#include "rendering/RenderingFixtures.h"
#include "rendering/fonts/FontRegistry.h"
#include "rendering/text/CoverageCurve.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The order is part of the expectation, as these lists are compared element by element.
std::vector<std::string> const fallbacks { "noto", "noto sans symbols", "noto sans symbols 2" };

}

TEST(FontLibrary, StartsWithTheThreeNotoFontsAndTheirFamilies)
{
    FontLibrary library = FontLibrary::startup();
    ASSERT_EQ(library.font_bytes.size(), 3u);
    // Compares addresses, not contents: the library must point at the built-in data itself rather
    // than at a copy.
    EXPECT_EQ(library.font_bytes.at("noto")->data->bytes().data(), builtin_font_data(BuiltinFontFile::NotoSansRegular).data());
    EXPECT_EQ(library.font_bytes.at("noto sans symbols")->data->bytes().data(), builtin_font_data(BuiltinFontFile::NotoSansSymbolsRegular).data());
    EXPECT_EQ(library.font_bytes.at("noto sans symbols 2")->data->bytes().data(), builtin_font_data(BuiltinFontFile::NotoSansSymbols2Regular).data());
    for (auto const& [name, bytes] : library.font_bytes)
        EXPECT_EQ(bytes->face_index, 0u) << name;
    ASSERT_EQ(library.families.size(), 3u);
    EXPECT_EQ(library.families.at(FontFamily::noto()), fallbacks);
    // Symbol's characters come from Symbols 2 first, whose bullet is Symbol's size.
    EXPECT_EQ(library.families.at(FontFamily::symbol()), (std::vector<std::string> { "noto sans symbols 2", "noto", "noto sans symbols" }));
    EXPECT_EQ(library.families.at(FontFamily::named("Noto")), fallbacks);
}

// The two names differ only in case and so share one key. The second registration replaces the
// bold bytes with the regular ones, giving 3 + 1 = 4 fonts, while added_fonts keeps both names as
// they were passed.
TEST(FontLibrary, RegisteringAFontBindsItsLowerCaseFamily)
{
    FontRegistry registry;
    registry.register_font("Times New Roman Bold", builtin_bytes(BuiltinFontFile::LiberationSerifBold));
    registry.register_font("TIMES NEW ROMAN BOLD", builtin_bytes(BuiltinFontFile::LiberationSerifRegular));
    EXPECT_EQ(registry.added_fonts, (std::vector<std::string> { "Times New Roman Bold", "TIMES NEW ROMAN BOLD" }));
    EXPECT_EQ(registry.library.font_bytes.size(), 4u);
    EXPECT_EQ(registry.library.font_bytes.at("times new roman bold")->data->bytes().data(), builtin_font_data(BuiltinFontFile::LiberationSerifRegular).data());
    // The font's own key comes first, followed by the three fallbacks.
    EXPECT_EQ(registry.library.families.at(FontFamily::named("times new roman bold")),
        (std::vector<std::string> { "times new roman bold", "noto", "noto sans symbols", "noto sans symbols 2" }));
    EXPECT_TRUE(registry.system_fonts.empty());
}

// The ends stay fixed at 0 and 255. Between them, light pages never get more than the input and
// dark pages get more: 64 becomes 56 or 112.
TEST(CoverageCurve, ThinsOnLightPagesAndThickensOnDarkOnes)
{
    struct Case {
        uint8_t coverage;
        uint8_t light;
        uint8_t dark;
    };
    Case const cases[] = { { 0, 0, 0 }, { 1, 1, 2 }, { 64, 56, 112 }, { 128, 119, 192 }, { 200, 195, 243 }, { 255, 255, 255 } };
    for (auto const& c : cases) {
        // The cast makes a failure print the number; a uint8_t would be streamed as a character.
        EXPECT_EQ(coverage_texel(c.coverage, DarkMode::Off), c.light) << int(c.coverage);
        EXPECT_EQ(coverage_texel(c.coverage, DarkMode::On), c.dark) << int(c.coverage);
    }
}
