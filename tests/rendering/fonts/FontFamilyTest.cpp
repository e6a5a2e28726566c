/*
 * Checks how font families are ordered, compared, hashed and printed, and how font names are put
 * in lower case. Both matter to lookups by family, where a name must match exactly once it is in
 * lower case.
 */
#include "rendering/fonts/FontFamily.h"
#include "rendering/fonts/FontNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quarvel::rendering;

// The tag decides first: Noto, Symbol, then named families. Names follow by byte, so "B" (0x42)
// comes before "a" (0x61), "ab" before "b", and "é", which starts with 0xC3 in UTF-8, last.
TEST(FontFamily, OrdersByTagThenNameBytewise)
{
    std::vector<FontFamily> families { FontFamily::named("b"), FontFamily::symbol(), FontFamily::named("ab"), FontFamily::noto(), FontFamily::named("a"), FontFamily::named("B"), FontFamily::named("é") };
    std::sort(families.begin(), families.end());
    std::vector<std::string> texts;
    for (auto const& family : families)
        texts.push_back(family.debug_text());
    EXPECT_EQ(texts, (std::vector<std::string> { "Noto", "Symbol", "Named(\"B\")", "Named(\"a\")", "Named(\"ab\")", "Named(\"b\")", "Named(\"é\")" }));
}

// Case counts, and the built-in Noto family differs from one named "Noto", although both display
// the same name.
TEST(FontFamily, EqualityAndHashIgnoreNameSharing)
{
    EXPECT_EQ(FontFamily::named("arial"), FontFamily::named("arial"));
    EXPECT_EQ(FontFamily::named("arial").hash(), FontFamily::named("arial").hash());
    EXPECT_NE(FontFamily::named("arial"), FontFamily::named("Arial"));
    EXPECT_NE(FontFamily::noto(), FontFamily::named("Noto"));
    EXPECT_EQ(FontFamily::noto(), FontFamily::noto());
}

TEST(FontFamily, DebugTextEscapesTheName)
{
    EXPECT_EQ(FontFamily::named("a\"b\\c\n").debug_text(), "Named(\"a\\\"b\\\\c\\n\")");
    EXPECT_EQ(FontFamily::noto().display_name(), "Noto");
    EXPECT_EQ(FontFamily::symbol().display_name(), "Symbol");
    EXPECT_EQ(FontFamily::named("Arial Bold").display_name(), "Arial Bold");
}

// The result may be longer than the input: "İ" becomes an i followed by a combining dot above. A
// byte that is not valid UTF-8 passes through unchanged instead of ending the conversion.
TEST(FontNames, LowerCaseIsUnicode)
{
    struct Case {
        char const* name;
        char const* lower;
    };
    Case const cases[] = {
        { "Times New Roman", "times new roman" },
        { "ARIAL BOLD", "arial bold" },
        { "Ébène ÖZ", "ébène öz" },
        { "ΑΒΓ", "αβγ" },
        { "МИНИОН", "минион" },
        { "İ", "i\xCC\x87" },
        { "already lower 123", "already lower 123" },
        { "Bad\xFF Byte", "bad\xFF byte" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(lower_font_name(c.name), c.lower) << c.name;
}
