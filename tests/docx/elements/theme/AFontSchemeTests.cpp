#include "ThemeTestSupport.h"

#include "docx/elements/theme/Theme.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;


TEST(AFontCollection, WritesChildrenInSchemaOrderKeepingTheRest)
{
    WriteCase const cases[] = {
        // Never self-closing; nothing is added to an empty collection.
        { "<a:majorFont/>", "<a:majorFont></a:majorFont>" },
        { "<a:minorFont> </a:minorFont>", "<a:minorFont></a:minorFont>" },
        { "<a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont>", "<a:minorFont><a:latin typeface=\"Calibri\" /></a:minorFont>" },
        // Per-script entries follow the three typefaces; a typeface written after them moves up.
        { "<a:majorFont><a:font script=\"Jpan\" typeface=\"MS Gothic\"/><a:font script=\"Hang\" typeface=\"Malgun Gothic\"/>"
          "<a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>",
            "<a:majorFont><a:latin typeface=\"Calibri Light\" /><a:ea typeface=\"\" /><a:cs typeface=\"\" />"
            "<a:font script=\"Jpan\" typeface=\"MS Gothic\" /><a:font script=\"Hang\" typeface=\"Malgun Gothic\" /></a:majorFont>" },
        { "<a:majorFont><a:cs typeface=\"C\"/><a:ea typeface=\"B\"/><a:latin typeface=\"A\"/></a:majorFont>",
            "<a:majorFont><a:latin typeface=\"A\" /><a:ea typeface=\"B\" /><a:cs typeface=\"C\" /></a:majorFont>" },
        // A repeated typeface is kept; the extension list stays last.
        { "<a:majorFont><a:latin typeface=\"A\"/><a:latin typeface=\"B\"/><a:extLst><a:ext uri=\"{X}\"/></a:extLst></a:majorFont>",
            "<a:majorFont><a:latin typeface=\"A\" /><a:latin typeface=\"B\" /><a:extLst><a:ext uri=\"{X}\" /></a:extLst></a:majorFont>" },
        // Attributes, namespace declarations and references stay as written.
        { "<a:minorFont xmlns:a=\"urn:a\" x=\"A&amp;B\"><a:latin typeface=\"X\"/></a:minorFont>",
            "<a:minorFont xmlns:a=\"urn:a\" x=\"A&amp;B\"><a:latin typeface=\"X\" /></a:minorFont>" },
        // Whitespace and comments between the children are not kept.
        { "<a:minorFont>\n  <!-- body -->\n  <a:latin typeface=\"X\"/>\n</a:minorFont>", "<a:minorFont><a:latin typeface=\"X\" /></a:minorFont>" },
        // Another prefix is not a typeface; a collection inside a collection is a child.
        { "<a:majorFont><x:latin typeface=\"X\"/><a:latin typeface=\"Y\"/></a:majorFont>",
            "<a:majorFont><x:latin typeface=\"X\" /><a:latin typeface=\"Y\" /></a:majorFont>" },
        { "<a:minorFont><a:majorFont><a:latin typeface=\"X\"/></a:majorFont></a:minorFont>",
            "<a:minorFont><a:majorFont><a:latin typeface=\"X\" /></a:majorFont></a:minorFont>" },
        { "<a:majorFont><a:latin typeface=\"X\"/>", "<a:majorFont><a:latin typeface=\"X\" /></a:majorFont>",
            { "expected to see a closing tag for: a:majorFont" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(AFontCollection, FindsTheTypefaceOfEachScript)
{
    auto result = read("<a:minorFont><a:latin typeface=\"A\"/><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/>"
                       "<a:cs typeface=\"Arial\"/><a:font script=\"Jpan\" typeface=\"MS Mincho\"/>"
                       "<a:font script=\"Arab\" typeface=\"Times New Roman\"/><x:cs typeface=\"No\"/></a:minorFont>");
    auto const& font = read_as<AMinorFont>(result);
    EXPECT_EQ(font.latin(), "Calibri");
    EXPECT_EQ(font.east_asian(), "");
    EXPECT_EQ(font.complex_script(), "Arial");
    EXPECT_EQ(font.script_typeface("Jpan"), "MS Mincho");
    EXPECT_EQ(font.script_typeface("Arab"), "Times New Roman");
    EXPECT_EQ(font.script_typeface("Hang"), "");

    auto empty = read("<a:majorFont/>");
    EXPECT_EQ(read_as<AMajorFont>(empty).latin(), "");
    EXPECT_EQ(read_as<AMajorFont>(empty).complex_script(), "");
}

TEST(AFontScheme, KeepsWhatItDoesNotModelAndOrdersItsFonts)
{
    std::string minor_first = std::string("<a:fontScheme name=\"Office\">") + "<a:minorFont><a:latin typeface=\"Body\"/></a:minorFont>"
        + "<a:majorFont><a:latin typeface=\"Head\"/></a:majorFont></a:fontScheme>";
    WriteCase const cases[] = {
        { "<a:fontScheme name=\"Office\"/>", "<a:fontScheme name=\"Office\"></a:fontScheme>" },
        { "<a:fontScheme name=\"\"></a:fontScheme>", "<a:fontScheme name=\"\"></a:fontScheme>" },
        { "<a:fontScheme name=\"A&amp;B\"><a:majorFont/><a:minorFont/></a:fontScheme>",
            "<a:fontScheme name=\"A&amp;B\"><a:majorFont></a:majorFont><a:minorFont></a:minorFont></a:fontScheme>" },
        { minor_first.c_str(),
            "<a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Head\" /></a:majorFont>"
            "<a:minorFont><a:latin typeface=\"Body\" /></a:minorFont></a:fontScheme>" },
        // Namespace declarations, other attributes and the extension list are kept.
        { "<a:fontScheme xmlns:a=\"urn:a\" name=\"Office\" x:y=\"1\"><a:majorFont/><a:minorFont/><a:extLst><a:ext uri=\"{A}\"/></a:extLst></a:fontScheme>",
            "<a:fontScheme name=\"Office\" xmlns:a=\"urn:a\" x:y=\"1\"><a:majorFont></a:majorFont><a:minorFont></a:minorFont>"
            "<a:extLst><a:ext uri=\"{A}\" /></a:extLst></a:fontScheme>" },
        { "<a:fontScheme name=\"S\"><a:extLst/><a:minorFont/><a:majorFont/></a:fontScheme>",
            "<a:fontScheme name=\"S\"><a:majorFont></a:majorFont><a:minorFont></a:minorFont><a:extLst /></a:fontScheme>" },
        { "<a:fontScheme name=\"S\"><x:majorFont/><a:majorFont/></a:fontScheme>",
            "<a:fontScheme name=\"S\"><x:majorFont /><a:majorFont></a:majorFont></a:fontScheme>" },
        { "<a:fontScheme name=\"S\"><a:majorFont/>", "<a:fontScheme name=\"S\"><a:majorFont></a:majorFont></a:fontScheme>",
            { "expected to see a closing tag for: a:fontScheme" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(AFontScheme, GivesTheLastHeadingAndBodyFonts)
{
    auto result = read("<a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"First\"/></a:majorFont>"
                       "<a:majorFont><a:latin typeface=\"Second\"/></a:majorFont><x:minorFont/></a:fontScheme>");
    auto const& scheme = read_as<AFontScheme>(result);
    EXPECT_EQ(scheme.name(), "Office");
    ASSERT_NE(scheme.major_font(), nullptr);
    EXPECT_EQ(scheme.major_font()->latin(), "Second");
    EXPECT_EQ(scheme.minor_font(), nullptr);

    auto nameless = read("<a:fontScheme/>");
    EXPECT_FALSE(read_as<AFontScheme>(nameless).name());
}

TEST(AFontScheme, StopsAtTheFirstSinkFailure)
{
    expect_stops_at_failure("<a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"A\"/></a:majorFont></a:fontScheme>");
    expect_stops_at_failure("<a:minorFont><a:latin typeface=\"A\"/><a:font script=\"Jpan\" typeface=\"B\"/></a:minorFont>");
}
