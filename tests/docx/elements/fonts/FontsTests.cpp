/*
 * Checks the font table as a whole: that its root and children are written back in order, that an
 * entry is found by name, and that the embedded faces are listed with the part paths their
 * relationships lead to. Most checks start from an xml string. The listing also needs
 * relationships, which the test sets by hand on the table before it asks for the faces with the
 * path of the table's own part.
 */
#include "docx/elements/theme/ThemeTestSupport.h"

#include "docx/core/GenericElement.h"
#include "docx/elements/fonts/Font.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/FontTable.h"
#include "docx/parts/Relationships.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

// Unlike the children of a font entry, those of the table keep the order they were read in,
// unknown ones included. Blank text, comments and processing instructions are dropped, so a table
// holding just white space is written as an empty tag.
TEST(Fonts, WritesTheRootWithEverythingItHolds)
{
    WriteCase const cases[] = {
        { "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
            "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" />" },
        { "<w:fonts>\n  \n</w:fonts>", "<w:fonts />" },
        { "<w:fonts><w:font w:name=\"A\"/><x:unknown a=\"1\"><x:inner/></x:unknown><w:font w:name=\"B\"/></w:fonts>",
            "<w:fonts><w:font w:name=\"A\" /><x:unknown a=\"1\"><x:inner /></x:unknown><w:font w:name=\"B\" /></w:fonts>" },
        { "<w:fonts xmlns:mc=\"urn:mc\" xmlns:w=\"urn:w\" mc:Ignorable=\"w14 w15\" x=\"A&amp;B\"><!-- c --><?pi x?><w:font w:name=\"A\"/></w:fonts>",
            "<w:fonts xmlns:mc=\"urn:mc\" xmlns:w=\"urn:w\" mc:Ignorable=\"w14 w15\" x=\"A&amp;B\"><w:font w:name=\"A\" /></w:fonts>" },
        // Another prefix is no font entry; a nested table is one child.
        { "<w:fonts><x:font w:name=\"A\"/><w:fonts><w:font w:name=\"B\"/></w:fonts><w:font w:name=\"C\"/></w:fonts>",
            "<w:fonts><x:font w:name=\"A\" /><w:fonts><w:font w:name=\"B\" /></w:fonts><w:font w:name=\"C\" /></w:fonts>" },
        { "<w:fonts><w:font w:name=\"A\"/>", "<w:fonts><w:font w:name=\"A\" /></w:fonts>", { "expected to see a closing tag for: w:fonts" } },
    };
    for (auto const& test : cases)
        expect_written(test);

    // The written text alone would not show how a child was read, so the kinds are compared too.
    // The prefix takes part in the match: x:font becomes a generic element, and x:fonts as a root
    // is not a Fonts.
    auto result = read("<w:fonts><w:font w:name=\"A\"/><x:font/><w:fonts/><w:p/></w:fonts>");
    auto const& fonts = read_as<Fonts>(result);
    std::vector<Kind> kinds;
    for (auto const& child : fonts.children)
        kinds.push_back(child.kind());
    EXPECT_EQ(kinds, (std::vector<Kind> { Kind::Font, Kind::GenericElement, Kind::Fonts, Kind::P }));
    EXPECT_FALSE(read("<x:fonts/>").root->is(Kind::Fonts));
}

// A name matches in its plain form and in its escaped one, so "A & B" and "A &amp; B" find the
// same entry. Case matters, and an empty name finds nothing here.
TEST(Fonts, FindsAnEntryByName)
{
    auto result = read("<w:fonts><w:font w:name=\"Calibri\"><w:charset w:val=\"00\"/></w:font><w:font w:name=\"A &amp; B\"/>"
                       "<w:font w:name=\"Calibri\"><w:charset w:val=\"CC\"/></w:font></w:fonts>");
    auto const& fonts = read_as<Fonts>(result);
    struct Case {
        char const* name;
        bool found;
    };
    Case const cases[] = { { "Calibri", true }, { "A & B", true }, { "A &amp; B", true }, { "calibri", false }, { "", false } };
    for (auto const& c : cases)
        EXPECT_EQ(fonts.find(c.name) != nullptr, c.found) << c.name;
    // The first entry of a name counts.
    EXPECT_EQ(fonts.find("Calibri")->charset()->val.value(), 0x00);
}

// A face is listed when its relationship exists, is internal and leads to a path inside the
// package. Here rId9 has no relationship, rId3 is external and rId4 climbs too far: from word/ one
// ".." reaches the root and the second leaves it. Those three are left out without stopping the
// list.
TEST(Fonts, ListsTheEmbeddedFacesTheLayoutCanLoad)
{
    auto result = read("<w:fonts>"
                       "<w:font w:name=\"Alpha\"><w:charset w:val=\"00\"/><w:embedRegular r:id=\"rId1\" w:fontKey=\"{K1}\"/>"
                       "<w:embedBold r:id=\"rId9\"/><w:embedBoldItalic r:id=\"rId2\" w:subsetted=\"1\"/></w:font>"
                       "<w:font w:name=\"Plain\"/>"
                       "<w:font w:name=\"B&amp;C\"><w:embedRegular r:id=\"rId3\"/><w:embedBold r:id=\"rId4\"/>"
                       "<w:embedItalic r:id=\"rId5\" w:fontKey=\"{K5}\"/></w:font>"
                       "</w:fonts>");
    ASSERT_TRUE(result.messages().empty());
    // The test needs a table of its own that it can change, since the relationships are filled in
    // below.
    Fonts fonts = read_as<Fonts>(result);
    auto font_type = RelationshipType::from_uri("http://schemas.openxmlformats.org/officeDocument/2006/relationships/font");
    fonts.relationships.relationships = {
        Relationship::make("rId1", "fonts/font1.odttf", font_type),
        Relationship::make("rId2", "/word/fonts/font2.odttf", font_type),
        Relationship::make("rId3", "http://example.com/font3.odttf", font_type),
        Relationship::make("rId4", "../../font4.odttf", font_type),
        Relationship::make("rId5", "fonts/a&b.odttf", font_type),
    };
    // Index 2 is rId3, so this line depends on the order of the list above.
    fonts.relationships.relationships[2].target_mode = "External";

    // A relative target is resolved against the folder of the table's part, so fonts/font1.odttf
    // becomes word/fonts/font1.odttf. A target with a leading slash starts at the package root and
    // loses the slash. The family name is given unescaped, and a missing font key becomes an empty
    // string.
    std::vector<EmbeddedFace> expected = {
        { "Alpha", FaceStyle::Regular, "rId1", "word/fonts/font1.odttf", "{K1}" },
        { "Alpha", FaceStyle::BoldItalic, "rId2", "word/fonts/font2.odttf", "" },
        { "B&C", FaceStyle::Italic, "rId5", "word/fonts/a&b.odttf", "{K5}" },
    };
    EXPECT_EQ(fonts.embedded_faces("word/fontTable.xml"), expected);

    struct Case {
        FaceStyle style;
        char const* load_name;
    };
    Case const cases[] = {
        { FaceStyle::Regular, "Alpha" },
        { FaceStyle::Bold, "Alpha bold" },
        { FaceStyle::Italic, "Alpha italic" },
        { FaceStyle::BoldItalic, "Alpha bold italic" },
    };
    // The load name is built from family and style, so the other members can stay empty; the
    // regular style adds nothing. The extra parentheses keep the macro from splitting its argument
    // at the commas inside the braces.
    for (auto const& c : cases)
        EXPECT_EQ((EmbeddedFace { "Alpha", c.style, {}, {}, {} }.load_name()), c.load_name);

    Fonts none;
    EXPECT_TRUE(none.embedded_faces("word/fontTable.xml").empty());
}

TEST(Fonts, StopsAtTheFirstSinkFailure)
{
    expect_stops_at_failure("<w:fonts xmlns:w=\"urn:w\"><w:font w:name=\"A\"/><w:font w:name=\"B\"/></w:fonts>");
}
