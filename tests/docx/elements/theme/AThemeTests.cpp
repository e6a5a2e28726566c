/*
 * Tests of the theme record and the records below it: theme elements and the colour, font and
 * format schemes. Reading keeps children that are unknown or repeated, writing puts the known ones
 * in schema order, and lookups such as typeface() and font_scheme() walk the same children. The
 * tests therefore check both the text written back and what the lookups answer, then failing sinks
 * and cloning. The fixture theme_with_fonts gives each font slot its own letter, so a mixed-up
 * slot shows in the result.
 */
#include "ThemeTestSupport.h"

#include "docx/elements/theme/Theme.h"
#include "docx/parts/FontTable.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// A theme with heading fonts A (Latin), B (East Asian), C (complex script) and body fonts
// D, E, F.
constexpr char const* theme_with_fonts = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
                                         "<a:themeElements><a:clrScheme name=\"Office\"/>"
                                         "<a:fontScheme name=\"Office\">"
                                         "<a:majorFont><a:latin typeface=\"A\"/><a:ea typeface=\"B\"/><a:cs typeface=\"C\"/></a:majorFont>"
                                         "<a:minorFont><a:latin typeface=\"D&amp;d\"/><a:ea typeface=\"E\"/><a:cs typeface=\"F\"/></a:minorFont>"
                                         "</a:fontScheme><a:fmtScheme name=\"Office\"/></a:themeElements></a:theme>";

}

// Unknown children travel with the known child before them; x:first follows none, so it stays in
// front while a:themeElements passes a:extLst. An empty a:theme or a:themeElements is written as a
// start and an end tag, whereas a:objectDefaults closes itself. White space and comments between
// children are not kept. With two elements left open, the messages name the inner one first.
TEST(ATheme, WritesChildrenInSchemaOrderKeepingTheRest)
{
    WriteCase const cases[] = {
        { "<a:theme/>", "<a:theme></a:theme>" },
        { "<a:theme xmlns:a=\"urn:a\" name=\"A&amp;B\">\n</a:theme>", "<a:theme xmlns:a=\"urn:a\" name=\"A&amp;B\"></a:theme>" },
        { "<a:theme><a:themeElements/><a:objectDefaults/><a:extraClrSchemeLst/><a:extLst><a:ext uri=\"{A}\"><thm15:themeFamily name=\"Office\"/></a:ext></a:extLst></a:theme>",
            "<a:theme><a:themeElements></a:themeElements><a:objectDefaults /><a:extraClrSchemeLst /><a:extLst><a:ext uri=\"{A}\"><thm15:themeFamily name=\"Office\" /></a:ext></a:extLst></a:theme>" },
        // Theme elements written after other children move to the front; an unknown child
        // stays behind the child it followed.
        { "<a:theme><a:objectDefaults/><x:foo/><a:themeElements/></a:theme>",
            "<a:theme><a:themeElements></a:themeElements><a:objectDefaults /><x:foo /></a:theme>" },
        { "<a:theme><x:first/><a:extLst/><a:themeElements/></a:theme>",
            "<a:theme><x:first /><a:themeElements></a:themeElements><a:extLst /></a:theme>" },
        { "<a:theme><x:themeElements/><!-- c --><a:objectDefaults/></a:theme>", "<a:theme><x:themeElements /><a:objectDefaults /></a:theme>" },
        { "<a:theme><a:themeElements><a:clrScheme name=\"X\"/>", "<a:theme><a:themeElements><a:clrScheme name=\"X\" /></a:themeElements></a:theme>",
            { "expected to see a closing tag for: a:themeElements", "expected to see a closing tag for: a:theme" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

// Major words look in a:majorFont and Minor words in a:minorFont; Ascii and HAnsi both take
// a:latin, EastAsia takes a:ea and Bidi takes a:cs. The name comes back decoded: the fixture holds
// "D&amp;d" and MinorAscii gives "D&d", unlike the typeface() of the font element itself, which
// stays escaped.
TEST(ATheme, ResolvesTheThemeFontWordsOfRuns)
{
    struct Case {
        ST_Theme word;
        char const* typeface;
    };
    Case const cases[] = {
        { ST_Theme::MajorAscii, "A" },
        { ST_Theme::MajorHAnsi, "A" },
        { ST_Theme::MajorEastAsia, "B" },
        { ST_Theme::MajorBidi, "C" },
        { ST_Theme::MinorAscii, "D&d" },
        { ST_Theme::MinorHAnsi, "D&d" },
        { ST_Theme::MinorEastAsia, "E" },
        { ST_Theme::MinorBidi, "F" },
    };
    auto result = read(theme_with_fonts);
    EXPECT_TRUE(result.messages().empty());
    auto const& theme = read_as<ATheme>(result);
    // Two ways of having no font: a theme without any theme elements, and a font scheme that lacks
    // a:majorFont and has an empty a:minorFont. All eight words must give "" for both.
    auto empty = read("<a:theme/>");
    auto no_fonts = read("<a:theme><a:themeElements><a:fontScheme name=\"S\"><a:minorFont/></a:fontScheme></a:themeElements></a:theme>");
    for (auto const& c : cases) {
        EXPECT_EQ(theme.typeface(c.word), c.typeface) << word_text(c.word);
        EXPECT_EQ(read_as<ATheme>(empty).typeface(c.word), "") << word_text(c.word);
        EXPECT_EQ(read_as<ATheme>(no_fonts).typeface(c.word), "") << word_text(c.word);
    }
    // The fixture is already in schema order, so only the spacing of its self-closing tags differs
    // from the written text. Each of those tags ends in a quoted attribute, so replacing "/> after
    // the quote reaches them all. A replacement never contains the searched text, so every pass
    // leaves one match fewer and the loop ends.
    std::string expected = theme_with_fonts;
    for (size_t at; (at = expected.find("\"/>")) != std::string::npos;)
        expected.replace(at, 3, "\" />");
    EXPECT_EQ(result.written(), expected);
}

// The later element wins at both levels: of the schemes named 1, 2 and 3, the lookup goes to the
// second a:themeElements and there to its second a:fontScheme, giving "3".
TEST(ATheme, TheLastThemeElementsCount)
{
    auto result = read("<a:theme><a:themeElements><a:fontScheme name=\"1\"/></a:themeElements>"
                       "<a:themeElements><a:fontScheme name=\"2\"/><a:fontScheme name=\"3\"/></a:themeElements></a:theme>");
    auto const& theme = read_as<ATheme>(result);
    ASSERT_EQ(theme.children.size(), 2u);
    // Stops the test here when no scheme is found, since the next line dereferences the pointer.
    ASSERT_NE(theme.font_scheme(), nullptr);
    EXPECT_EQ(theme.font_scheme()->name(), "3");
    // Both are written back: nothing read is lost.
    EXPECT_EQ(result.written(), "<a:theme><a:themeElements><a:fontScheme name=\"1\"></a:fontScheme></a:themeElements>"
                                "<a:themeElements><a:fontScheme name=\"2\"></a:fontScheme><a:fontScheme name=\"3\"></a:fontScheme></a:themeElements></a:theme>");
}

// Neither element needs its usual parent: inside w:fonts both a:theme and a bare a:themeElements
// become typed children and keep their position.
TEST(ATheme, IsAChildInItsPlaceInsideOtherContainers)
{
    auto result = read("<w:fonts><w:font w:name=\"A\"/><a:theme><a:themeElements/></a:theme><a:themeElements/></w:fonts>");
    auto const& fonts = read_as<Fonts>(result);
    ASSERT_EQ(fonts.children.size(), 3u);
    EXPECT_EQ(fonts.children[1].kind(), Kind::ATheme);
    EXPECT_EQ(fonts.children[2].kind(), Kind::AThemeElements);
    EXPECT_EQ(result.written(), "<w:fonts><w:font w:name=\"A\" /><a:theme><a:themeElements></a:themeElements></a:theme><a:themeElements></a:themeElements></w:fonts>");
}

// The order is colour, font, format. In the second row the input runs fmtScheme, x:other,
// fontScheme, clrScheme; x:other stays behind the fmtScheme it followed, so both end up last.
// Repeated schemes are all written, in the order read.
TEST(AThemeElements, WritesTheSchemesInSchemaOrder)
{
    WriteCase const cases[] = {
        { "<a:themeElements/>", "<a:themeElements></a:themeElements>" },
        { "<a:themeElements><a:fmtScheme name=\"F\"/><x:other/><a:fontScheme name=\"S\"/><a:clrScheme name=\"C\"/></a:themeElements>",
            "<a:themeElements><a:clrScheme name=\"C\" /><a:fontScheme name=\"S\"></a:fontScheme><a:fmtScheme name=\"F\" /><x:other /></a:themeElements>" },
        { "<a:themeElements xmlns:a=\"urn:a\"><a:clrScheme name=\"1\"/><a:clrScheme name=\"2\"/><a:extLst/></a:themeElements>",
            "<a:themeElements xmlns:a=\"urn:a\"><a:clrScheme name=\"1\" /><a:clrScheme name=\"2\" /><a:extLst /></a:themeElements>" },
        // Children the order does not list stay in their place: a nested a:themeElements first.
        { "<a:themeElements><a:themeElements><a:fmtScheme/></a:themeElements><a:clrScheme/></a:themeElements>",
            "<a:themeElements><a:themeElements><a:fmtScheme /></a:themeElements><a:clrScheme /></a:themeElements>" },
        { "<a:themeElements><a:fmtScheme/><a:themeElements/><a:clrScheme/></a:themeElements>",
            "<a:themeElements><a:clrScheme /><a:fmtScheme /><a:themeElements></a:themeElements></a:themeElements>" },
    };
    for (auto const& test : cases)
        expect_written(test);

    // The lookups follow the same rule as for a theme: of two colour schemes the last, "2", is
    // returned, and a scheme that is not there gives a null pointer.
    auto result = read("<a:themeElements><a:clrScheme name=\"1\"/><a:fmtScheme name=\"F\"/><a:clrScheme name=\"2\"/></a:themeElements>");
    auto const& elements = read_as<AThemeElements>(result);
    ASSERT_NE(elements.clr_scheme(), nullptr);
    EXPECT_EQ(elements.clr_scheme()->name(), "2");
    ASSERT_NE(elements.fmt_scheme(), nullptr);
    EXPECT_EQ(elements.fmt_scheme()->name(), "F");
    EXPECT_EQ(elements.font_scheme(), nullptr);
}

// The name is written before the other attributes, so a, name, b becomes name, a, b. Known
// children are sorted too: a:dk1 goes ahead of a:accent1, and a:fillStyleLst ahead of
// a:bgFillStyleLst. A scheme left without children closes itself, even when it was read with a
// comment inside.
TEST(AScheme, ColourAndFormatSchemesKeepWhatTheyAreReadWith)
{
    WriteCase const cases[] = {
        { "<a:clrScheme name=\"Office\"/>", "<a:clrScheme name=\"Office\" />" },
        { "<a:clrScheme name=\"Office\"> <!-- none --> </a:clrScheme>", "<a:clrScheme name=\"Office\" />" },
        // No name is invented for a scheme read without one.
        { "<a:fmtScheme><a:fillStyleLst/></a:fmtScheme>", "<a:fmtScheme><a:fillStyleLst /></a:fmtScheme>" },
        { "<a:clrScheme a=\"1\" name=\"\" b=\"&amp;\"/>", "<a:clrScheme name=\"\" a=\"1\" b=\"&amp;\" />" },
        // The format scheme keeps its namespace declarations for the children that use them.
        { "<a:fmtScheme xmlns:x=\"urn:x\" name=\"Office\"><a:fillStyleLst><x:fill/></a:fillStyleLst></a:fmtScheme>",
            "<a:fmtScheme name=\"Office\" xmlns:x=\"urn:x\"><a:fillStyleLst><x:fill /></a:fillStyleLst></a:fmtScheme>" },
        { "<a:clrScheme name=\"C\"><a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1></a:clrScheme>",
            "<a:clrScheme name=\"C\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\" /></a:dk1><a:accent1><a:srgbClr val=\"4472C4\" /></a:accent1></a:clrScheme>" },
        { "<a:fmtScheme name=\"F\"><a:bgFillStyleLst/><a:fillStyleLst/></a:fmtScheme>",
            "<a:fmtScheme name=\"F\"><a:fillStyleLst /><a:bgFillStyleLst /></a:fmtScheme>" },
        // A known element kind inside a scheme is kept as that kind.
        { "<a:clrScheme name=\"C\"><w:fonts/></a:clrScheme>", "<a:clrScheme name=\"C\"><w:fonts /></a:clrScheme>" },
        { "<a:fmtScheme name=\"F\"><a:fillStyleLst/>", "<a:fmtScheme name=\"F\"><a:fillStyleLst /></a:fmtScheme>",
            { "expected to see a closing tag for: a:fmtScheme" } },
    };
    for (auto const& test : cases)
        expect_written(test);

    // A prefixed x:name does not count as the name, and name() then tests false, so a caller can
    // tell that there is none.
    auto nameless = read("<a:clrScheme x:name=\"No\"/>");
    EXPECT_FALSE(read_as<AClrScheme>(nameless).name());
}

TEST(ATheme, StopsAtTheFirstSinkFailure)
{
    expect_stops_at_failure(theme_with_fonts);
    // The schemes are out of order here, so the prefix check also covers a write that stops
    // partway through reordered children.
    expect_stops_at_failure("<a:themeElements><a:fmtScheme name=\"F\"/><a:clrScheme name=\"C\"/></a:themeElements>");
}

// Emptying the original after cloning shows whether the two share anything: a shared attribute or
// child list would change the copy's text or its fonts.
TEST(ATheme, CopiesAreDeep)
{
    auto result = read(theme_with_fonts);
    ASSERT_TRUE(result.root);
    Element copy = result.root->clone();
    // Must be taken before the original is emptied below, as it is the text the copy is compared
    // with.
    std::string written = result.written();
    result.root->as<ATheme>()->attributes = {};
    result.root->as<ATheme>()->children.clear();
    EXPECT_EQ(write_element_to_string(copy), written);
    EXPECT_EQ(copy.as<ATheme>()->typeface(ST_Theme::MajorBidi), "C");
    // Shows that the clearing took effect, without which the checks on the copy would prove
    // nothing.
    EXPECT_EQ(result.root->as<ATheme>()->typeface(ST_Theme::MajorBidi), "");
}
