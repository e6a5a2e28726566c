#include "rendering/fonts/FontSubstitutes.h"

#include <gtest/gtest.h>

using namespace quarvel::rendering;

// East Asian text takes the face the font configuration chooses for its language among the
// machine's fonts: one that covers it, whether the document's font is missing (SimSun, MS
// Mincho) or covers Latin text only (Times New Roman, whose stand-in has no CJK characters).
TEST(LanguageFaces, EastAsianTextTakesAFaceThatCoversItsLanguage)
{
    if (!FontSubstitutes::for_language("simsun", "zh-cn"))
        GTEST_SKIP() << "no face on this machine covers Chinese: scripts/setup.sh installs fonts-noto-cjk";
    for (auto const& [name, language] : { std::pair { "simsun", "zh-cn" }, std::pair { "ms mincho", "ja" }, std::pair { "times new roman", "ja" }, std::pair { "batang", "ko" } }) {
        SCOPED_TRACE(name);
        auto const chosen = FontSubstitutes::for_language(name, language);
        ASSERT_TRUE(chosen);
        EXPECT_NE(*chosen, "liberation serif");
        EXPECT_NE(*chosen, "noto serif");
        EXPECT_NE(*chosen, "dejavu serif");
        // The answer is remembered: the same again.
        EXPECT_EQ(FontSubstitutes::for_language(name, language), chosen);
    }
    // Names and languages fontconfig cannot take give nothing.
    EXPECT_FALSE(FontSubstitutes::for_language("", "ja"));
    EXPECT_FALSE(FontSubstitutes::for_language("simsun", ""));
}
