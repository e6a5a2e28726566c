#include "PackageFixture.h"

#include "docx/core/PartReader.h"
#include "docx/elements/run/RFonts.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/NoteInsertion.h"
#include "support/SchemaChecker.h"
#include "support/Xmllint.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::docx;
using quarvel::docx::test::entry_bytes;

namespace {

std::string saved(Docx const& docx)
{
    auto bytes = docx.save_to_bytes();
    EXPECT_FALSE(bytes.is_error()) << bytes.error().chain();
    return bytes.is_error() ? std::string() : bytes.release_value();
}

// Every XML part of a saved package conforms to the schema and reads without diagnostics.
void expect_conforming(std::string const& package)
{
    auto const& checker = quarvel::test::SchemaChecker::shared();
    ASSERT_FALSE(checker.is_error()) << checker.error().chain();
    auto archive = Archive::open(std::make_shared<std::string const>(package));
    ASSERT_FALSE(archive.is_error());
    for (auto const& e : archive->entries()) {
        if (!e.name.ends_with(".xml") && !e.name.ends_with(".rels"))
            continue;
        auto bytes = archive->read(e.name);
        ASSERT_FALSE(bytes.is_error());
        auto violations = checker->check(*bytes);
        ASSERT_FALSE(violations.is_error()) << e.name << ": " << violations.error().chain();
        for (auto const& violation : *violations)
            ADD_FAILURE() << e.name << ": " << violation.to_string();
    }
    std::vector<std::pair<std::string, std::string>> parts;
    for (auto const& e : archive->entries()) {
        if (e.name.ends_with(".xml") || e.name.ends_with(".rels"))
            parts.emplace_back(e.name, *archive->read(e.name));
    }
    if (auto errors = quarvel::test::xmllint_errors(parts)) {
        EXPECT_EQ(*errors, "");
    }
    auto reopened = Docx::open(package);
    ASSERT_FALSE(reopened.is_error()) << reopened.error().chain();
    EXPECT_TRUE(reopened->diagnostics.empty());
    EXPECT_TRUE(reopened->errors.empty());
}

}

TEST(NewDocument, PackageHoldsTheMinimumAndConforms)
{
    Docx docx = new_package();
    EXPECT_TRUE(docx.document.body.children.empty());
    EXPECT_EQ(docx.document.relationships.relationships.size(), 5u);
    EXPECT_EQ(docx.document.relationships.next_id(), "rId6");
    ASSERT_TRUE(docx.styles.find_style("Hyperlink"));
    EXPECT_FALSE(docx.styles.doc_defaults());
    EXPECT_EQ(section_properties(docx).size(), 1u);

    std::string package = saved(docx);
    expect_conforming(package);
    // The document part declares w before r, and the relationships come in their fixed order.
    EXPECT_NE(entry_bytes(package, "word/document.xml").find("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"),
        std::string::npos);
    auto relationships = entry_bytes(package, "word/_rels/document.xml.rels");
    EXPECT_LT(relationships.find("rId1"), relationships.find("rId5"));
    for (char const* part : { "word/styles.xml", "word/settings.xml", "word/fontTable.xml", "word/theme/theme1.xml", "word/webSettings.xml", "_rels/.rels" })
        EXPECT_NE(entry_bytes(package, part), "<missing>") << part;
    // Parts that hold nothing are not written.
    for (char const* part : { "word/numbering.xml", "word/footnotes.xml", "word/comments.xml" })
        EXPECT_EQ(entry_bytes(package, part), "<missing>") << part;
}

TEST(NewDocument, ContentTypesNameOnlyPartsThePackageWrites)
{
    Docx docx = new_package();
    std::vector<std::string> listed;
    for (auto const& child : docx.content_types.children) {
        if (auto const* entry = child.as<Default>())
            listed.push_back("Default " + entry->extension);
        if (auto const* entry = child.as<Override>())
            listed.push_back("Override " + entry->part_name);
    }
    std::vector<std::string> const expected = { "Default rels", "Default xml", "Override /word/document.xml", "Override /word/styles.xml",
        "Override /word/settings.xml", "Override /word/webSettings.xml", "Override /word/fontTable.xml", "Override /word/theme/theme1.xml",
        "Override /docProps/core.xml", "Override /docProps/app.xml" };
    EXPECT_EQ(listed, expected);

    // Every part the saved content types name is in the saved package.
    std::string package = saved(docx);
    auto archive = Archive::open(std::make_shared<std::string const>(package));
    ASSERT_FALSE(archive.is_error());
    auto reopened = Docx::open(package);
    ASSERT_FALSE(reopened.is_error());
    for (auto const& child : reopened->content_types.children) {
        if (auto const* entry = child.as<Override>()) {
            EXPECT_TRUE(archive->contains(entry->part_name.substr(1))) << entry->part_name;
        }
    }
}

TEST(NewDocument, TwoPackagesShareNothing)
{
    Docx first = new_package();
    Docx second = new_package();
    add_paragraph(first, P {});
    EXPECT_EQ(first.document.body.children.size(), 1u);
    EXPECT_TRUE(second.document.body.children.empty());
    EXPECT_EQ(saved(new_package()), saved(second));
}

TEST(NewDocument, BlankPackageHasOneEmptyParagraph)
{
    Docx first = new_blank_package();
    Docx second = new_blank_package();
    ASSERT_EQ(first.document.body.children.size(), 1u);
    auto const* paragraph = first.document.body.children[0].as<P>();
    ASSERT_TRUE(paragraph);
    EXPECT_GT(second.document.body.children[0].as<P>()->block_id, paragraph->block_id);
    std::string package = saved(first);
    expect_conforming(package);
    EXPECT_NE(entry_bytes(package, "word/document.xml").find("<w:body><w:p><w:r><w:t /></w:r></w:p><w:sectPr>"), std::string::npos);
}

TEST(NewDocument, RedlinePackageHoldsTheWholeText)
{
    struct Case {
        std::string text;
        std::string written;
    };
    Case const cases[] = {
        { "", "<w:p w14:paraId=\"00000000\"><w:r><w:t /></w:r></w:p>" },
        { "two\nlines & more", "<w:p w14:paraId=\"00000000\"><w:r><w:t>two\nlines &amp; more</w:t></w:r></w:p>" },
        { " padded ", "<w:p w14:paraId=\"00000000\"><w:r><w:t xml:space=\"preserve\"> padded </w:t></w:r></w:p>" },
    };
    for (auto const& c : cases) {
        Docx docx = new_redline_package(c.text);
        ASSERT_EQ(docx.document.body.children.size(), 1u);
        std::string package = saved(docx);
        expect_conforming(package);
        EXPECT_NE(entry_bytes(package, "word/document.xml").find(c.written), std::string::npos) << c.text;
        auto styles = entry_bytes(package, "word/styles.xml");
        EXPECT_NE(styles.find("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" /></w:rPr></w:rPrDefault></w:docDefaults>"),
            std::string::npos)
            << styles;
    }
}

TEST(NewDocument, DefaultFontsReplaceOnlyTheFonts)
{
    ReadContext context;
    auto styles = read_part_element(
        "<w:styles xmlns:w=\"urn:w\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"A\" w:hAnsi=\"B\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:jc w:val=\"both\"/></w:pPr></w:pPrDefault></w:docDefaults></w:styles>",
        context);
    ASSERT_TRUE(styles && styles->as<Styles>());
    Docx docx;
    docx.styles = std::move(*styles->as<Styles>());
    auto fonts = read_part_element("<w:rFonts w:ascii=\"Times New Roman\"/>", context);
    set_default_fonts(docx, *fonts->as<RFonts>());
    EXPECT_EQ(write_element_to_string(Element::make<Styles>(Styles(docx.styles))),
        "<w:styles xmlns:w=\"urn:w\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" /><w:sz w:val=\"24\" /></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:jc w:val=\"both\" /></w:pPr></w:pPrDefault></w:docDefaults></w:styles>");
}

TEST(NewDocument, SectionsAreListedInDocumentOrder)
{
    ReadContext context;
    auto document = read_part_element(
        "<w:document><w:body>"
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:pPr></w:p>"
        "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"2\"/></w:sectPr></w:pPr></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>"
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"3\"/></w:sectPr></w:pPr></w:p>"
        "<w:sectPr><w:pgSz w:w=\"4\"/></w:sectPr></w:body></w:document>",
        context);
    ASSERT_TRUE(document && document->as<Document>());
    Docx docx;
    docx.document = std::move(*document->as<Document>());
    auto sections = section_properties(docx);
    ASSERT_EQ(sections.size(), 4u);
    std::vector<std::string> widths;
    for (auto const* section : sections)
        widths.push_back(write_element_to_string(Element::make<SectPr>(*section)));
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_NE(widths[i].find("w:w=\"" + std::to_string(i + 1) + "\""), std::string::npos) << widths[i];
}

TEST(NewDocument, NotesAndCommentsAddedToANewPackageConform)
{
    for (auto make : { new_blank_package, +[] { return new_redline_package("Text"); } }) {
        Docx docx = make();
        add_footnote(docx.footnotes, 1);
        add_endnote(docx.endnotes, 1);
        add_comment(docx.comments, "A. Author", "AA", "2026-12-16T00:00:00Z", "A remark");
        std::string package = saved(docx);
        expect_conforming(package);
        // The new parts declare the prefixes their content uses.
        for (char const* part : { "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml" })
            EXPECT_NE(entry_bytes(package, part).find("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""), std::string::npos) << part;
    }
}

TEST(NewDocument, ContentMadeByTheBuildersConforms)
{
    Docx docx = new_blank_package();
    docx.styles.add_style(hyperlink_style());
    int64_t footnote = add_footnote(docx.footnotes, 1);
    int64_t endnote = add_endnote(docx.endnotes, 1);

    R run;
    RPr& properties = run.ensure_rpr();
    set_underline(properties, "double");
    set_size(properties, 22);
    set_color_rgb(properties, stdx::Color { 255, 0, 0, 255 });
    set_character_style(properties, "Hyperlink");
    set_fonts(properties, RFonts {});
    add_fld_char(run, ST_FldCharType::Begin);
    add_instr_text(run, " PAGE ");
    add_fld_char(run, ST_FldCharType::End);
    add_tab(run);
    add_break(run, ST_BrType::Page);
    add_footnote_reference(run, footnote);
    add_endnote_reference(run, endnote);
    P paragraph;
    paragraph.children.push_back(Element::make<R>(std::move(run)));
    add_paragraph(docx, std::move(paragraph));

    expect_conforming(saved(docx));
}
