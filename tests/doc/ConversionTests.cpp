// The conversion of a .doc's model into a package, on hand-made models.

#include "DocTestSupport.h"
#include "doc/BodyCleanup.h"
#include "doc/DocToDocx.h"
#include "doc/DocxRecords.h"
#include "doc/ModelDump.h"
#include "docx/core/PartReader.h"
#include "docx/core/Element.h"
#include "docx/core/ElementReader.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/a/Pictures.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"
#include "docx/elements/wps/Shapes.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Docx.h"
#include "docx/parts/Relationships.h"
#include "docx/parts/Archive.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

docx::P paragraph(std::string const& xml)
{
    return docx::parse_fixed<docx::P>(xml);
}

// The entries of the package as saved (as a new .docx).
struct Saved {
    // The archive is opened over these same bytes, and both are kept together for as long as a
    // test reads parts.
    std::shared_ptr<std::string const> bytes;
    std::optional<docx::Archive> archive;

    // A part that is absent reads as "missing", which lets a test check for presence and absence
    // with a plain string comparison.
    std::string part(std::string const& name) const
    {
        auto content = archive->read(name);
        return content.is_error() ? std::string("missing") : *content;
    }
};

// Saves with SaveAs, then opens the result again, so the tests look at what was really written and
// not at the package in memory.
Saved saved(docx::Docx const& package)
{
    auto bytes = package.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    EXPECT_FALSE(bytes.is_error()) << bytes.error().chain();
    Saved out { std::make_shared<std::string const>(bytes.is_error() ? std::string() : *bytes), std::nullopt };
    auto archive = docx::Archive::open(out.bytes);
    EXPECT_FALSE(archive.is_error());
    out.archive = archive.release_value();
    return out;
}

// What lies between the body's start tag and its end: the paragraphs and the last section.
std::string body_of(std::string const& document)
{
    auto start = document.find("<w:body>");
    auto end = document.find("</w:body>");
    // The start tag has 8 characters. For "<w:body>x</w:body>" start is 0 and end is 9, so one
    // character from position 8 is taken. Without both tags the whole document comes back and
    // shows up in the failed comparison.
    return start == std::string::npos || end == std::string::npos ? document : document.substr(start + 8, end - start - 8);
}

std::string xml_of(docx::Element const& element)
{
    return docx::write_element_to_string(element);
}

// Gives "id target" in the order the package holds them, so a test checks numbering, targets and
// order in one comparison.
std::vector<std::string> relationship_ids(docx::Docx const& package)
{
    std::vector<std::string> ids;
    for (auto const& relationship : package.document.relationships.relationships)
        ids.push_back(relationship.id + " " + relationship.target);
    return ids;
}

// The four data bytes are the same for each format, as the conversion is told the format and here
// has no need of a real picture. The goal size of 1440 twips is one inch, and a scale of 1000
// leaves it as it is.
DocMedia picture(PictureFormat format, uint8_t kind)
{
    DocMedia media;
    media.data = { 0x89, 'P', 'N', 'G' };
    media.format = format;
    media.kind = kind;
    media.goal_width = 1440;
    media.goal_height = 1440;
    media.scale_x = 1000;
    media.scale_y = 1000;
    return media;
}

}

TEST(DocToDocx, PackageFrameAndPictures)
{
    // Without pictures: a new package, no source archive, the five relationships.
    DocModel plain;
    plain.body = story_of({ "a" });
    docx::Docx without = doc_to_docx(std::move(plain));
    EXPECT_FALSE(without.archive);
    EXPECT_EQ(relationship_ids(without), (std::vector<std::string> { "rId1 styles.xml", "rId2 settings.xml", "rId3 webSettings.xml", "rId4 fontTable.xml", "rId5 theme/theme1.xml" }));

    DocModel model;
    // Three formats, to show that the extension of the media entry and its content type follow the
    // format while the numbers count on through all pictures.
    model.media = { picture(PictureFormat::Jpeg, 0), picture(PictureFormat::Png, 1), picture(PictureFormat::Emf, 2) };
    model.pictures_left_out = 2;
    docx::Docx package = doc_to_docx(std::move(model));
    ASSERT_TRUE(package.archive);
    for (char const* name : { "word/media/image1.jpg", "word/media/image2.png", "word/media/image3.emf" }) {
        auto const* entry = package.archive->find(name);
        ASSERT_TRUE(entry) << name;
        // The picture entries are stored, not compressed.
        EXPECT_EQ(entry->method, docx::Archive::Method::Stored) << name;
    }
    auto ids = relationship_ids(package);
    // Skips the five fixed relationships. Pictures are numbered from rId100 by their place in the
    // media list, apart from the file names, which count from 1.
    EXPECT_EQ(std::vector<std::string>(ids.begin() + 5, ids.end()), (std::vector<std::string> { "rId100 media/image1.jpg", "rId101 media/image2.png", "rId102 media/image3.emf" }));
    // Every picture's extension has its content type; the pictures left out are noted.
    EXPECT_EQ(package.content_types.find_default("jpg")->content_type, "image/jpeg");
    EXPECT_EQ(package.content_types.find_default("png")->content_type, "image/png");
    EXPECT_EQ(package.content_types.find_default("emf")->content_type, "image/x-emf");
    // Two pictures were left out of the model, and two diagnostics are expected.
    EXPECT_EQ(package.diagnostics.size(), 2u);
    // The saved package holds the pictures and the entries of a new package.
    Saved out = saved(package);
    // The hex escape ends before the P, which is no hex digit, so the string is the four bytes
    // that picture() set.
    EXPECT_EQ(out.part("word/media/image2.png"), "\x89PNG");
    for (char const* name : { "_rels/.rels", "docProps/core.xml", "docProps/app.xml", "word/webSettings.xml", "[Content_Types].xml" })
        EXPECT_NE(out.part(name), "missing") << name;
}

TEST(DocToDocx, InlinePicturesOpenInOtherWordProcessors)
{
    std::vector<std::string> const no_fonts;
    std::vector<StyleSlot> const no_styles;
    std::vector<std::string> const no_authors;
    Revisions const revisions;
    std::vector<DocMedia> media = { picture(PictureFormat::Png, 1), picture(PictureFormat::Jpeg, 0) };
    // Half the height: 1440 twips are 914400 EMU at 635 each, and 500 of 1000 leaves 457200, the
    // cy expected below. The width stays at 914400.
    media[1].scale_y = 500;
    DocxRecords records(no_fonts, no_styles, no_authors, revisions, &media);
    DocParagraph source;
    DocRun run = make_run(RunContent::Picture, nullptr);
    // The run's value is the index into the media list, counted from 0. Index 1 therefore gives
    // the id 2, the name image2.jpg and the relationship rId101.
    run.value = 1;
    source.runs.push_back(std::move(run));
    // The records were given a pointer to media, so the paragraph is made before media is moved
    // into the model below.
    docx::P made = records.paragraph(std::move(source));
    // The whole run is compared. The size appears twice, in wp:extent and in a:ext, and must be
    // the same in both places; the picture is found through r:embed, which has to match the id the
    // package gives to its image relationship.
    EXPECT_EQ(xml_of(made.children.front()),
        "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"914400\" cy=\"457200\" /><wp:docPr id=\"2\" name=\"Picture 2\" />"
        "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\" /></wp:cNvGraphicFramePr>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"2\" name=\"image2.jpg\" /><pic:cNvPicPr /></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"rId101\" /><a:stretch><a:fillRect /></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\" /><a:ext cx=\"914400\" cy=\"457200\" /></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst /></a:prstGeom></pic:spPr>"
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");

    // The document declares the drawing prefixes its body uses; a header with a text box
    // declares v; a new document declares only w and r.
    DocModel model;
    model.media = std::move(media);
    model.body.push_back(docx::Element::make<docx::P>(std::move(made)));
    model.sections = { DocSection {} };
    model.headers_footers.resize(1);
    model.headers_footers[0].default_header = story_of({ "head" });
    docx::P box = paragraph("<w:p/>");
    box.children.push_back(DocxRecords::textbox_run(story_of({ "in the box" }), 2000));
    // The box goes into the header and not into the body, so the prefixes of the two parts can be
    // told apart: v is expected in the header alone, wp in the document alone.
    model.headers_footers[0].default_header.push_back(docx::Element::make<docx::P>(std::move(box)));
    docx::Docx package = doc_to_docx(std::move(model));
    Saved out = saved(package);
    std::string document = out.part("word/document.xml");
    for (char const* declared : { "xmlns:w=", "xmlns:r=", "xmlns:wp=", "xmlns:a=", "xmlns:pic=" })
        EXPECT_NE(document.find(declared), std::string::npos) << declared;
    EXPECT_EQ(document.find("xmlns:v="), std::string::npos);
    std::string header = out.part("word/header1.xml");
    EXPECT_NE(header.find("xmlns:v=\"urn:schemas-microsoft-com:vml\""), std::string::npos);
    EXPECT_EQ(header.find("xmlns:wp="), std::string::npos);
    std::string fresh = saved(doc_to_docx(DocModel {})).part("word/document.xml");
    // Compares all from the XML declaration to the end of the root's start tag, so an added prefix
    // would fail here and not just a missing one.
    EXPECT_EQ(fresh.substr(0, fresh.find("><w:body")), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
}

TEST(DocToDocx, FinalSectionAndBody)
{
    // 11906 by 16838 twips is A4. This page setup is the fallback for a model without sections; a
    // DocSection brings its own defaults, as the sizes below show.
    std::string const a4 = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\" /><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\" /></w:sectPr>";
    // No sections, no body: the A4 section alone.
    EXPECT_EQ(body_of(saved(doc_to_docx(DocModel {})).part("word/document.xml")), a4);
    // Three sections: the third's page setup.
    DocModel model;
    // The last section closes the body. No paragraph here ends the first two, so their setup
    // appears nowhere in the result.
    model.sections.resize(3);
    // Only the width and the title page are set; the height of 15840 and the side margins of 1800
    // in the expected text are the defaults of DocSection.
    model.sections[2].page_width = 16838;
    model.sections[2].title_page = true;
    model.body = story_of({ "one", "two" });
    std::string body = body_of(saved(doc_to_docx(std::move(model))).part("word/document.xml"));
    EXPECT_EQ(body, "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"15840\" />"
                    "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\" /><w:titlePg /></w:sectPr>");
}

TEST(DocToDocx, DocumentDefaultsStylesAndSettings)
{
    // Leaving out ppr or rpr keeps the style's properties as DocStyle makes them, and the style is
    // then written without that element.
    auto style = [](std::string name, std::string id, uint16_t kind, uint16_t base, char const* ppr = nullptr, char const* rpr = nullptr) {
        DocStyle out;
        out.name = std::move(name);
        out.style_id = std::move(id);
        out.kind = kind;
        out.base = base;
        if (ppr)
            out.paragraph_properties = docx::parse_fixed<docx::PPr>(ppr);
        if (rpr)
            out.run_properties = docx::parse_fixed<docx::RPr>(rpr);
        return out;
    };
    DocModel model;
    // Names fonts for eastAsia and cs but not for ascii and hAnsi, and gives no size, so the
    // result has to mix the values given here with the ones filled in.
    model.default_run_properties = docx::parse_fixed<docx::RPr>("<w:rPr><w:rFonts w:eastAsia=\"MS Mincho\" w:cs=\"Arial\"/><w:b/><w:color w:val=\"FF0000\"/></w:rPr>");
    model.default_paragraph_properties = docx::parse_fixed<docx::PPr>("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:spacing w:after=\"120\"/><w:jc w:val=\"both\"/></w:pPr>");
    // A base is the index of a slot in this list, so the order of these lines matters: 0 is
    // Normal, 1 heading 1, 2 the empty name, 3 Zero, 4 heading 2, 5 Loop A, 6 Loop B and 7 Table.
    model.styles.push_back(style("Normal", "Normal", 1, DocStyle::no_base));
    model.styles.push_back(style("heading 1", "Heading1", 1, 0, "<w:pPr><w:keepNext/></w:pPr>", "<w:rPr><w:b/></w:rPr>"));
    // This slot is not written but still counts; without it the bases of the styles after it would
    // point one slot off.
    model.styles.push_back(style("", "", 1, 0));
    model.styles.push_back(style("Zero", "Zero", 0, 0));
    model.styles.push_back(style("heading 2", "Heading2", 1, 1));
    // Loop A is based on slot 6 and Loop B on slot 5, so each leads to the other. Loop A is
    // expected without a base.
    model.styles.push_back(style("Loop A", "LoopA", 2, 6));
    model.styles.push_back(style("Loop B", "LoopB", 2, 5));
    // There is no slot 40, so the style is written without a base. Of the kinds, 1 is written as
    // paragraph, 2 as character and 3 as table.
    model.styles.push_back(style("Table", "Table", 3, 40));
    model.facing_pages = true;
    model.endnotes_at_section_end = true;
    Saved out = saved(doc_to_docx(std::move(model)));
    std::string styles = out.part("word/styles.xml");
    // The base style's whole run properties with Times New Roman for the fonts it does not
    // name and a size of 12 points; its paragraph properties but the numbering.
    EXPECT_NE(styles.find("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:eastAsia=\"MS Mincho\" w:cs=\"Arial\" /><w:b />"
                          "<w:color w:val=\"FF0000\" /><w:sz w:val=\"24\" /></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"120\" /><w:jc w:val=\"both\" /></w:pPr></w:pPrDefault></w:docDefaults>"),
        std::string::npos)
        << styles;
    // "Hyperlink" first; "Normal", empty (its properties are the defaults) and the default
    // paragraph style; no empty name, no kind 0; based on the style the base slot holds when
    // that one is written; a loop of bases is cut.
    std::vector<std::string> ids;
    // The searched text has 11 characters, so the id begins at at + 11 and runs to the next quote.
    // The search goes on from at + 1, which finds the next style and ends at npos.
    for (size_t at = styles.find("w:styleId=\""); at != std::string::npos; at = styles.find("w:styleId=\"", at + 1))
        ids.push_back(styles.substr(at + 11, styles.find('"', at + 11) - at - 11));
    // Hyperlink is not in the model; the conversion adds it. Zero and the style without a name are
    // gone, and the others keep the order of their slots.
    EXPECT_EQ(ids, (std::vector<std::string> { "Hyperlink", "Normal", "Heading1", "Heading2", "LoopA", "LoopB", "Table" }));
    EXPECT_NE(styles.find("<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\"><w:name w:val=\"Normal\" /></w:style>"), std::string::npos) << styles;
    EXPECT_NE(styles.find("<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\" /><w:basedOn w:val=\"Normal\" /><w:pPr><w:keepNext /></w:pPr><w:rPr><w:b /></w:rPr></w:style>"), std::string::npos);
    EXPECT_NE(styles.find("<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\" /><w:basedOn w:val=\"Heading1\" /></w:style>"), std::string::npos);
    EXPECT_NE(styles.find("<w:style w:type=\"character\" w:styleId=\"LoopA\"><w:name w:val=\"Loop A\" /></w:style>"), std::string::npos);
    EXPECT_NE(styles.find("<w:style w:type=\"table\" w:styleId=\"Table\"><w:name w:val=\"Table\" /></w:style>"), std::string::npos);
    // The whole part is compared, so these two settings, from facing_pages and
    // endnotes_at_section_end, are all that it may hold.
    EXPECT_EQ(out.part("word/settings.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                             "<w:evenAndOddHeaders w:val=\"on\" /><w:endnotePr><w:pos w:val=\"sectEnd\" /></w:endnotePr></w:settings>");

    // Without a base style: Times New Roman, 12 points, no paragraph defaults.
    std::string bare = saved(doc_to_docx(DocModel {})).part("word/styles.xml");
    // Here eastAsia and cs are absent: the filled-in font goes to ascii and hAnsi alone.
    EXPECT_NE(bare.find("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" /><w:sz w:val=\"24\" /></w:rPr></w:rPrDefault></w:docDefaults>"), std::string::npos) << bare;
}

TEST(DocToDocx, NotesWithTheirSeparators)
{
    DocModel model;
    // The body also refers to an endnote, though the model holds none; the reference alone must
    // not bring the endnotes part into being.
    model.body.push_back(docx::Element::make<docx::P>(paragraph("<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>")));
    model.footnotes.push_back(story_of({ "one" }));
    model.footnotes.push_back(story_of({ "two", "lines" }));
    // A note with no paragraphs at all, which the format does not allow; the expected result below
    // gives it one.
    model.footnotes.push_back(story_of({}));
    docx::Docx package = doc_to_docx(std::move(model));
    std::vector<std::string> ids;
    // A note without an id would show as 99 in the list and fail the comparison.
    for (auto const& note : package.footnotes.children)
        ids.push_back(std::to_string(note.as<docx::Footnote>()->id().value_or(99)));
    // The separators come first as -1 and 0, and the three notes follow as 1 to 3 in the order of
    // the model. The child at index i thus has the id i - 1, and the note with id 3 is child 4.
    EXPECT_EQ(ids, (std::vector<std::string> { "-1", "0", "1", "2", "3" }));
    // A note without paragraphs holds an empty one.
    EXPECT_EQ(xml_of(package.footnotes.children[4]), "<w:footnote w:id=\"3\"><w:p></w:p></w:footnote>");
    EXPECT_EQ(xml_of(package.footnotes.children[3]), "<w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>lines</w:t></w:r></w:p></w:footnote>");
    // No endnotes: the part stays as a new package has it, and is not written.
    EXPECT_TRUE(package.endnotes.children.empty());
    Saved out = saved(package);
    EXPECT_NE(out.part("word/footnotes.xml"), "missing");
    // No part also means that nothing may be written for it, whereas the footnotes have their
    // part, their relationship and their content type.
    EXPECT_EQ(out.part("word/endnotes.xml"), "missing");
    EXPECT_NE(out.part("word/_rels/document.xml.rels").find("Target=\"footnotes.xml\""), std::string::npos);
    EXPECT_NE(out.part("[Content_Types].xml").find("/word/footnotes.xml"), std::string::npos);
}

TEST(BodyCleanup, PageBreaksBefore)
{
    struct Case {
        char const* name;
        std::vector<std::string> body;
        std::vector<std::string> expected;
    };
    std::string const page_break = "<w:r><w:br w:type=\"page\" /></w:r>";
    // The property is replaced by a page break run at the start of the paragraph, and an emptied
    // w:pPr stays. If the paragraph is centred and the one before it is empty and centred too, the
    // break goes into that earlier paragraph. An empty left-aligned paragraph does not take it.
    // The values 0, off and false mean no break, and such paragraphs stay as they are.
    std::vector<Case> const cases = {
        { "first paragraph, value 1", { "<w:p><w:pPr><w:pageBreakBefore w:val=\"1\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>" },
            { "<w:p><w:pPr /><w:r><w:br w:type=\"page\" /></w:r><w:r><w:t>a</w:t></w:r></w:p>" } },
        { "values that are off", { "<w:p><w:pPr><w:pageBreakBefore w:val=\"0\"/></w:pPr></w:p>", "<w:p><w:pPr><w:pageBreakBefore w:val=\"off\"/></w:pPr></w:p>", "<w:p><w:pPr><w:pageBreakBefore w:val=\"false\"/></w:pPr></w:p>" },
            { "<w:p><w:pPr><w:pageBreakBefore w:val=\"0\" /></w:pPr></w:p>", "<w:p><w:pPr><w:pageBreakBefore w:val=\"off\" /></w:pPr></w:p>", "<w:p><w:pPr><w:pageBreakBefore w:val=\"false\" /></w:pPr></w:p>" } },
        { "centred after an empty centred paragraph", { "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>", "<w:p><w:pPr><w:pageBreakBefore/><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>T</w:t></w:r></w:p>" },
            { "<w:p><w:pPr><w:jc w:val=\"center\" /></w:pPr>" + page_break + "</w:p>", "<w:p><w:pPr><w:jc w:val=\"center\" /></w:pPr><w:r><w:t>T</w:t></w:r></w:p>" } },
        { "centred after an empty left paragraph", { "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>", "<w:p><w:pPr><w:pageBreakBefore/><w:jc w:val=\"center\"/></w:pPr></w:p>" },
            { "<w:p><w:pPr><w:jc w:val=\"left\" /></w:pPr></w:p>", "<w:p><w:pPr><w:jc w:val=\"center\" /></w:pPr>" + page_break + "</w:p>" } },
    };
    for (auto const& c : cases) {
        docx::ElementList body;
        for (auto const& p : c.body)
            body.push_back(docx::parse_fixed_element(p));
        // Works on the list in place. All the paragraphs of a case go in together, since the
        // result for one can depend on the one before it.
        insert_page_breaks(body);
        std::vector<std::string> out;
        for (auto const& element : body)
            out.push_back(xml_of(element));
        // Comparing the lists also checks that no paragraph was added or lost.
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(BodyCleanup, TextRunsMerge)
{
    struct Case {
        char const* name;
        std::string paragraph;
        std::string expected;
    };
    // Runs that hold text alone and have equal properties go on merging, so three become one. A
    // lone tab run takes in the text run after it, but the result takes no further one. A text run
    // does not take in a tab run, nor does a run with text and a break take in the text after it.
    // Missing properties count as equal to empty ones. A field character keeps the runs on its two
    // sides apart.
    std::vector<Case> const cases = {
        { "three runs without properties", "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>", "<w:p><w:r><w:t>a</w:t><w:t>b</w:t><w:t>c</w:t></w:r></w:p>" },
        { "a tab run, then text", "<w:p><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>", "<w:p><w:r><w:tab /><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>" },
        { "text, then a tab run", "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r></w:p>", "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab /></w:r></w:p>" },
        { "bold apart", "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>", "<w:p><w:r><w:rPr><w:b /></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>" },
        { "no properties and empty ones", "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr/><w:t>b</w:t></w:r></w:p>", "<w:p><w:r><w:t>a</w:t><w:t>b</w:t></w:r></w:p>" },
        { "equal properties", "<w:p><w:r><w:rPr><w:i/><w:sz w:val=\"20\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:i/><w:sz w:val=\"20\"/></w:rPr><w:t>b</w:t></w:r></w:p>",
            "<w:p><w:r><w:rPr><w:i /><w:sz w:val=\"20\" /></w:rPr><w:t>a</w:t><w:t>b</w:t></w:r></w:p>" },
        { "text and a break", "<w:p><w:r><w:t>a</w:t><w:br/></w:r><w:r><w:t>b</w:t></w:r></w:p>", "<w:p><w:r><w:t>a</w:t><w:br /></w:r><w:r><w:t>b</w:t></w:r></w:p>" },
        { "a field between", "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>",
            "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\" /></w:r><w:r><w:t>b</w:t></w:r></w:p>" },
    };
    for (auto const& c : cases) {
        docx::ElementList body;
        body.push_back(docx::parse_fixed_element(c.paragraph));
        // Merging moves the w:t elements into one run and does not join their strings, which is
        // why the expected text has several w:t side by side.
        merge_text_runs(body);
        EXPECT_EQ(xml_of(body.front()), c.expected) << c.name;
    }
}

namespace {

// By default the properties are parsed from empty elements, and a level made that way is expected
// without w:pPr and w:rPr in the written numbering.
DocListLevel level(int32_t start, uint8_t format, std::string text, uint8_t justification = 0, char const* ppr = "<w:pPr/>", char const* rpr = "<w:rPr/>")
{
    DocListLevel out;
    out.start = start;
    out.number_format = format;
    out.level_text = std::move(text);
    out.justification = justification;
    out.paragraph_properties = docx::parse_fixed<docx::PPr>(ppr);
    out.run_properties = docx::parse_fixed<docx::RPr>(rpr);
    return out;
}

DocList list(int32_t lsid, std::vector<DocListLevel> levels)
{
    DocList out;
    out.lsid = lsid;
    out.levels = std::move(levels);
    // 4095 marks a level that no paragraph style is tied to, so a w:pStyle is expected just where
    // a test puts in another value.
    std::fill(std::begin(out.paragraph_styles), std::end(out.paragraph_styles), uint16_t { 4095 });
    return out;
}

// Gives one line for each child of the numbering part, abstract definitions and numbers alike, so
// order and content are compared together. The model is taken by value, as the conversion uses it
// up.
std::string numbering_of(DocModel model)
{
    docx::Docx package = doc_to_docx(std::move(model));
    std::string out;
    for (auto const& child : package.numbering.children)
        out += xml_of(child) + "\n";
    return out;
}

}

TEST(DocNumbering, EachListKeepsItsOwnDefinition)
{
    // No lists, or lists without overrides: no numbering.
    DocModel no_overrides;
    // A list is reached through an override, so a list alone produces nothing, not even its
    // definition.
    no_overrides.lists.push_back(list(1, { level(1, 0, "%1.") }));
    EXPECT_EQ(numbering_of(std::move(no_overrides)), "");
    DocModel no_lists;
    no_lists.list_overrides = { 1 };
    EXPECT_EQ(numbering_of(std::move(no_lists)), "");

    // Two lists that look alike, one starting at 5, a list no override names, an override
    // naming no list (its number stays free).
    DocModel model;
    model.styles.resize(3);
    // Slot 2 of the styles, which first.paragraph_styles[0] names below. Level 0 of that list then
    // gets w:pStyle with this id, while level 1 keeps 4095 and gets none.
    model.styles[2].style_id = "ListNumber";
    DocList first = list(10, { level(1, 0, "%1.", 0, "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>", "<w:rPr><w:b/></w:rPr>"), level(1, 4, "%2)", 1) });
    first.paragraph_styles[0] = 2;
    model.lists.push_back(std::move(first));
    // The alignment in these paragraph properties is not expected in the written level, whereas
    // the indent of the first list is. The first level of each of the two lists has the same text
    // and format, yet they must not share a definition.
    model.lists.push_back(list(20, { level(5, 0, "%1.", 0, "<w:pPr><w:jc w:val=\"center\"/></w:pPr>") }));
    // Number formats that need care: 23 is written as bullet, 22 as decimalZero, 18 as plain
    // decimal and 255 as none. Justification 0, 1 and 2 become left, center and right. No override
    // names this list, but its definition is still written.
    model.lists.push_back(list(30, { level(1, 23, "\xEF\x82\xB7", 2), level(1, 22, "%2"), level(1, 18, "%3"), level(1, 255, "") }));
    // A number is the place in this list counted from 1, and each value is looked up as an lsid.
    // 20 is the second list, so numbers 1 and 4 point to definition 1, and 10 gives number 3
    // definition 0. 99 fits no list, so number 2 is left out and the later ones are not moved up:
    // paragraphs refer to them by number.
    model.list_overrides = { 20, 99, 10, 20 };
    model.body.push_back(docx::Element::make<docx::P>(paragraph("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>")));
    EXPECT_EQ(numbering_of(std::move(model)),
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\" /><w:numFmt w:val=\"decimal\" /><w:pStyle w:val=\"ListNumber\" /><w:lvlText w:val=\"%1.\" />"
        "<w:lvlJc w:val=\"left\" /><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\" /></w:pPr><w:rPr><w:b /></w:rPr></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\" /><w:numFmt w:val=\"lowerLetter\" /><w:lvlText w:val=\"%2)\" /><w:lvlJc w:val=\"center\" /></w:lvl></w:abstractNum>\n"
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"5\" /><w:numFmt w:val=\"decimal\" /><w:lvlText w:val=\"%1.\" /><w:lvlJc w:val=\"left\" /></w:lvl></w:abstractNum>\n"
        "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\" /><w:numFmt w:val=\"bullet\" /><w:lvlText w:val=\"\xEF\x82\xB7\" /><w:lvlJc w:val=\"right\" /></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\" /><w:numFmt w:val=\"decimalZero\" /><w:lvlText w:val=\"%2\" /><w:lvlJc w:val=\"left\" /></w:lvl>"
        "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\" /><w:numFmt w:val=\"decimal\" /><w:lvlText w:val=\"%3\" /><w:lvlJc w:val=\"left\" /></w:lvl>"
        "<w:lvl w:ilvl=\"3\"><w:start w:val=\"1\" /><w:numFmt w:val=\"none\" /><w:lvlText w:val=\"\" /><w:lvlJc w:val=\"left\" /></w:lvl></w:abstractNum>\n"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\" /></w:num>\n"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\" /></w:num>\n"
        "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\" /></w:num>\n");
}

TEST(DocHeaderFooterParts, PartsRelationshipsAndReferences)
{
    // One section with a default header and footer.
    DocModel one;
    one.sections = { DocSection {} };
    // Sets of headers and footers match the sections by index, so one section takes set 0.
    one.headers_footers.resize(1);
    one.headers_footers[0].default_header = story_of({ "head" });
    one.headers_footers[0].default_footer = story_of({ "foot" });
    docx::Docx package = doc_to_docx(std::move(one));
    auto ids = relationship_ids(package);
    // The parts go on from the five fixed relationships at rId6. The ids run through headers and
    // footers together, the file numbers count each kind apart.
    EXPECT_EQ(std::vector<std::string>(ids.begin() + 5, ids.end()), (std::vector<std::string> { "rId6 header1.xml", "rId7 footer1.xml" }));
    Saved out = saved(package);
    EXPECT_EQ(out.part("word/header1.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>");
    std::string types = out.part("[Content_Types].xml");
    EXPECT_NE(types.find("<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\" />"), std::string::npos);
    EXPECT_NE(types.find("<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\" />"), std::string::npos);
    // The references must stand before the page size inside w:sectPr, so the text is searched up
    // to the start of w:pgSz.
    EXPECT_NE(out.part("word/document.xml").find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId6\" /><w:footerReference w:type=\"default\" r:id=\"rId7\" /><w:pgSz"), std::string::npos);

    // Even before default, first-page references of type first; two sections, the first
    // ended by a paragraph; a set beyond the sections has parts but no reference; an empty set
    // makes nothing.
    DocModel two;
    two.sections.resize(2);
    // A section that is not the last one is described in the properties of its closing paragraph,
    // so the references of set 0 have to be put in there.
    two.body.push_back(docx::Element::make<docx::P>(paragraph("<w:p><w:pPr><w:sectPr/></w:pPr></w:p>")));
    two.body.push_back(docx::Element::make<docx::P>(paragraph("<w:p/>")));
    // Four sets for two sections: set 2 is left empty and set 3 has no section of its own.
    two.headers_footers.resize(4);
    two.headers_footers[0].even_header = story_of({ "even" });
    two.headers_footers[0].default_header = story_of({ "odd" });
    two.headers_footers[0].first_footer = story_of({ "first" });
    two.headers_footers[1].default_footer = story_of({ "second section" });
    two.headers_footers[3].default_header = story_of({ "nowhere" });
    docx::Docx sections = doc_to_docx(std::move(two));
    ids = relationship_ids(sections);
    // Within set 0 the order is even header, default header, then the footer. The empty set 2 uses
    // up neither an id nor a file number, so set 3 goes on with rId10 and header3.xml.
    EXPECT_EQ(std::vector<std::string>(ids.begin() + 5, ids.end()), (std::vector<std::string> { "rId6 header1.xml", "rId7 header2.xml", "rId8 footer1.xml", "rId9 footer2.xml", "rId10 header3.xml" }));
    std::string body = body_of(saved(sections).part("word/document.xml"));
    // Cuts at the first closing tag and so looks at the first section alone. Its w:sectPr was
    // empty and gains the references, but no page size.
    EXPECT_EQ(body.substr(0, body.find("</w:sectPr>")), "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"even\" r:id=\"rId6\" /><w:headerReference w:type=\"default\" r:id=\"rId7\" />"
                                                         "<w:footerReference w:type=\"first\" r:id=\"rId8\" />");
    // Set 1 belongs to the last section, whose w:sectPr stands at the end of the body and not in a
    // paragraph.
    EXPECT_NE(body.find("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId9\" /><w:pgSz"), std::string::npos);
    EXPECT_EQ(body.find("rId10"), std::string::npos);
}

// From the 95th header or footer part on, the fixed picture ids would meet theirs: pictures
// take their ids first and the parts take free ones.
TEST(DocHeaderFooterParts, RelationshipIdsStayUnique)
{
    DocModel model;
    model.media = { picture(PictureFormat::Png, 1), picture(PictureFormat::Png, 1) };
    model.sections.resize(100);
    // 99 paragraphs end the first 99 sections; the hundredth is the one that closes the body.
    for (size_t i = 0; i + 1 < 100; ++i)
        model.body.push_back(docx::Element::make<docx::P>(paragraph("<w:p><w:pPr><w:sectPr/></w:pPr></w:p>")));
    // 100 parts, counted from rId6, would reach rId100 with the 95th and meet the first picture
    // there.
    model.headers_footers.resize(100);
    for (auto& set : model.headers_footers)
        set.default_header = story_of({ "h" });
    docx::Docx package = doc_to_docx(std::move(model));
    std::set<std::string> ids;
    size_t headers = 0;
    for (auto const& relationship : package.document.relationships.relationships) {
        // The insert reports false when the id is already in the set, so a repeated id fails with
        // its name.
        EXPECT_TRUE(ids.insert(relationship.id).second) << relationship.id << " named twice";
        if (relationship.id == "rId100" || relationship.id == "rId101") {
            EXPECT_EQ(relationship.type, docx::RelationshipType::Known::Image) << relationship.id;
        }
        // The comparison gives 0 or 1, which adds up to the number of header relationships.
        headers += relationship.type == docx::RelationshipType::Known::Header;
    }
    EXPECT_EQ(headers, 100u);
    // 94 headers fill rId6 to rId99. The next free id after the two pictures is rId102, which must
    // lead to the 95th header.
    EXPECT_TRUE(package.header_footer("rId102"));
    Saved out = saved(package);
    // The file numbers know no such gap: the last header is number 100, whatever its relationship
    // id.
    EXPECT_NE(out.part("word/header100.xml"), "missing");
}

// The numbering of SEQ fields is left out: it counted every sequence with one counter and
// removed the results of numbered paragraphs with text before their field. Results stay as
// the .doc kept them.
TEST(DocToDocx, SeqFieldResultsStayAsTheDocKeptThem)
{
    // Builds a whole complex field: begin, instruction, separate, the result in bold, end, and
    // then italic text. The leading text may be a single space, so it needs xml:space to be kept.
    auto seq = [](std::string before, std::string result, std::string after) {
        return "<w:p><w:r><w:t xml:space=\"preserve\">" + before + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> SEQ Figure </w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>" + result + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>" + after + "</w:t></w:r></w:p>";
    };
    DocModel model;
    // The results 4, 7 and 9 do not follow one another, so counting the fields afresh would give
    // other numbers and be noticed. The first and third have just a space before the field, the
    // second has a word, so both forms are covered.
    model.body.push_back(docx::Element::make<docx::P>(paragraph(seq(" ", "4", ". first"))));
    model.body.push_back(docx::Element::make<docx::P>(paragraph(seq("Figure ", "7", " second"))));
    model.body.push_back(docx::Element::make<docx::P>(paragraph(seq(" ", "9", ". third"))));
    std::string body = body_of(saved(doc_to_docx(std::move(model))).part("word/document.xml"));
    // Each result is searched with its w:t tags, so the digit cannot be found by chance in another
    // place such as the page size.
    for (char const* result : { "<w:t>4</w:t>", "<w:t>7</w:t>", "<w:t>9</w:t>" })
        EXPECT_NE(body.find(result), std::string::npos) << result;
}
