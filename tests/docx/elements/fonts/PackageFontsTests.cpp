// The font table and theme of an opened package, as the layout reads them, and their parts
// after a save.

#include "docx/parts/PackageFixture.h"

#include "docx/elements/fonts/FontKey.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// Both the font table and the expected face use this constant. It has to be a key that
// FontKey::parse accepts, as the layout test checks that too.
constexpr char const* font_key = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// The save test compares this text with the saved part, so it has to be in the writer's order
// already: children as in the schema, and r:id before w:fontKey before w:subsetted. "TRUE" is none
// of the on/off words, so it also shows that such a value outlives a save.
std::string font_table_xml()
{
    return std::string(declaration) + "<w:fonts " + w_namespace
        + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<w:font w:name=\"Quill\"><w:charset w:characterSet=\"iso-8859-1\"/><w:family w:val=\"roman\"/>"
          "<w:embedRegular r:id=\"rId1\" w:fontKey=\""
        + font_key + "\" w:subsetted=\"TRUE\"/></w:font></w:fonts>";
}

// The heading, body and complex script names differ, so a lookup that takes the wrong slot shows
// up. The extension list and the near-empty schemes are there for the save test, which expects
// them back.
std::string theme_xml()
{
    return std::string(declaration)
        + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
          "<a:clrScheme name=\"C\"/><a:fontScheme name=\"F\">"
          "<a:majorFont><a:latin typeface=\"Heading Face\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
          "<a:minorFont><a:latin typeface=\"Body Face\"/><a:ea typeface=\"\"/><a:cs typeface=\"Body CS\"/></a:minorFont>"
          "<a:extLst><a:ext uri=\"{X}\"/></a:extLst></a:fontScheme><a:fmtScheme name=\"M\"/></a:themeElements></a:theme>";
}

// Adds a font table, its relationships, a font file and a theme to the minimal package. The
// relationships part has to be named after the part it belongs to, in the _rels folder beside it,
// or rId1 would lead nowhere.
std::string package()
{
    auto entries = minimal_entries();
    entries.emplace_back("word/fontTable.xml", font_table_xml());
    entries.emplace_back("word/_rels/fontTable.xml.rels", relationships_xml(relationship("rId1", "font", "fonts/font1.odttf")));
    // The length is 3 control bytes plus 15 characters, 18 in all. The escape \x03 ends because
    // the letter after it is no hex digit; a letter from a to f there would be taken into the
    // escape.
    entries.emplace_back("word/fonts/font1.odttf", std::string("\x01\x02\x03obfuscated font", 18));
    entries.emplace_back("word/theme/theme1.xml", theme_xml());
    return make_package(entries);
}

}

TEST(PackageFonts, TheLayoutFindsEmbeddedFacesAndThemeFonts)
{
    auto opened = Docx::open(package());
    ASSERT_FALSE(opened.is_error()) << opened.error().chain();
    EXPECT_TRUE(opened->diagnostics.empty());

    // The table's own path goes in because the relationship target, fonts/font1.odttf, is relative
    // to it.
    auto faces = opened->font_table.embedded_faces(opened->part_path(PartKind::FontTable));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0], (EmbeddedFace { "Quill", FaceStyle::Regular, "rId1", "word/fonts/font1.odttf", font_key }));
    // The path of a face serves as an archive name without any change, and the bytes come back as
    // they are stored.
    EXPECT_EQ(opened->read_archive_file(faces[0].part_path), std::string("\x01\x02\x03obfuscated font", 18));
    ASSERT_TRUE(FontKey::parse(faces[0].font_key));

    // The Ascii and HAnsi slots both lead to the latin typeface, and Bidi leads to the cs one. An
    // empty typeface, as for major East Asian text, stays empty and is not filled from the latin
    // one.
    EXPECT_EQ(opened->theme.typeface(ST_Theme::MajorHAnsi), "Heading Face");
    EXPECT_EQ(opened->theme.typeface(ST_Theme::MinorAscii), "Body Face");
    EXPECT_EQ(opened->theme.typeface(ST_Theme::MinorBidi), "Body CS");
    EXPECT_EQ(opened->theme.typeface(ST_Theme::MajorEastAsia), "");
}

TEST(PackageFonts, SavingKeepsBothPartsTheirRelationshipsAndTheFontFile)
{
    auto opened = Docx::open(package());
    ASSERT_FALSE(opened.is_error());
    auto saved = opened->save_to_bytes();
    ASSERT_FALSE(saved.is_error()) << saved.error().chain();
    // Opening the saved bytes again shows that the package as a whole still holds together, which
    // comparing single parts would not.
    auto reopened = Docx::open(*saved);
    ASSERT_FALSE(reopened.is_error());
    EXPECT_TRUE(reopened->diagnostics.empty());

    auto const& archive = *reopened->archive;
    // The parts come back as read, less the declaration's spelling and the empty-tag blank.
    auto strip = [](std::string xml) {
        // Cuts up to and including the end of the declaration. The result of find is used as it
        // comes, so the text must have a declaration.
        xml.erase(0, xml.find("?>") + 2);
        // Each round turns three characters into two, so the loop comes to an end; "<a />" becomes
        // "<a/>".
        for (size_t at; (at = xml.find(" />")) != std::string::npos;)
            xml.replace(at, 3, "/>");
        return xml;
    };
    EXPECT_EQ(strip(archive.read("word/fontTable.xml").value()), strip(font_table_xml()));
    EXPECT_EQ(strip(archive.read("word/theme/theme1.xml").value()), strip(theme_xml()));
    EXPECT_EQ(archive.read("word/fonts/font1.odttf").value(), std::string("\x01\x02\x03obfuscated font", 18));
    // The face is listed only if rId1 still resolves, so this also covers the saved relationships
    // part.
    EXPECT_EQ(reopened->font_table.embedded_faces("word/fontTable.xml").size(), 1u);
    EXPECT_EQ(reopened->theme.typeface(ST_Theme::MinorHAnsi), "Body Face");
}
