// What a redline puts back of the original and how: deleted runs, paragraphs, rows and tables
// with their own properties, references that still lead somewhere, paragraph marks marked only
// when they are new, and nothing lost.
#include "CompactXml.h"
#include "comparison/RedlineReading.h"
#include "comparison/Redliner.h"
#include "cursor/CursorFixture.h"
#include "cursor/ElementText.h"
#include "document/Redline.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/PartPath.h"
#include "stdx/Utf8.h"
#include "support/CleanSave.h"

#include <gtest/gtest.h>

namespace {

using namespace quarvel;
using cursor::test::add_header_footer;
using cursor::test::make_document;
using cursor::test::set_notes;
using test::RedlineMark;

// Gives one run as XML. `properties` is the raw inside of w:rPr; when it is empty the element is
// left out, so the run has no properties of its own. The text goes in unescaped and must already
// be valid XML text. xml:space keeps the outer spaces of pieces such as "Keep " or " and ", which
// the expected readings count on.
std::string run(std::string_view text, std::string_view properties = {})
{
    return "<w:r>" + (properties.empty() ? std::string() : "<w:rPr>" + std::string(properties) + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

// Takes finished run XML and not text, so a test can put several runs, a reference or a field into
// one paragraph.
std::string wrapped_paragraph(std::string_view content, std::string_view properties = {})
{
    return "<w:p>" + (properties.empty() ? std::string() : "<w:pPr>" + std::string(properties) + "</w:pPr>") + std::string(content) + "</w:p>";
}

std::string text_paragraph(std::string_view text, std::string_view properties = {})
{
    return wrapped_paragraph(run(text), properties);
}

// Every cell gets exactly one paragraph, so a row of two cells reads as two paragraphs; the tests
// below rely on this when they index into a read story. The grid has two columns whatever the rows
// hold.
std::string table(std::vector<std::vector<std::string>> const& rows)
{
    std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>";
    for (auto const& cells : rows) {
        xml += "<w:tr>";
        for (auto const& cell : cells)
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + text_paragraph(cell) + "</w:tc>";
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// Takes the original first, while build_redline takes the modified document first. The modified
// model is cloned because the open document takes its model over, so a test can go on using both
// of its documents afterwards.
docx::Docx redline_of(docx::Docx const& original, docx::Docx const& modified)
{
    return document::build_redline(document::OpenDocument::from_docx("/tmp/modified.docx", modified.clone()), original).docx;
}

// The body's paragraphs without the tagline.
std::vector<test::ReadParagraph> body_of(docx::Docx const& redline)
{
    auto read = test::read_story(redline.document.body.children);
    // Relies on the tagline being the last paragraph of a redline's body; for a plain document
    // this would drop a real paragraph.
    read.pop_back();
    return read;
}

// "|" between paragraphs, marked characters in [+ +] and [- -], a marked paragraph mark as
// "+¶" or "-¶" before the "|".
std::string marked(std::vector<test::ReadParagraph> const& story)
{
    std::string out;
    for (size_t p = 0; p < story.size(); ++p) {
        if (p > 0)
            out += "|";
        // The bracket now open. It is closed when the mark changes and at the end of a paragraph,
        // so a deletion over two paragraphs shows as two pairs, as in "[-a-]-¶|[-b-]-¶".
        RedlineMark open = RedlineMark::None;
        auto close = [&] {
            out += open == RedlineMark::Inserted ? "+]" : open == RedlineMark::Deleted ? "-]" : "";
            open = RedlineMark::None;
        };
        size_t byte = 0;
        // One mark stands for one character while the text is UTF-8, so the byte offset moves by
        // the decoded length. The no-break hyphen U+2011 takes three bytes but one mark; stepping
        // by single bytes would cut it apart and shift the marks behind it.
        for (auto mark : story[p].marks) {
            size_t length = stdx::decode_utf8(story[p].text, byte)->length;
            if (mark != open) {
                close();
                out += mark == RedlineMark::Inserted ? "[+" : mark == RedlineMark::Deleted ? "[-" : "";
                open = mark;
            }
            out += story[p].text.substr(byte, length);
            byte += length;
        }
        // Closed before the paragraph mark is written, so the mark stands outside the brackets and
        // a paragraph whose text is kept can still show a struck mark, as "First half-¶" does.
        close();
        if (story[p].mark != RedlineMark::None)
            out += story[p].mark == RedlineMark::Inserted ? "+¶" : "-¶";
    }
    return out;
}

std::vector<std::string> element_xml(docx::ElementList const& list)
{
    std::vector<std::string> out;
    for (auto const& element : list)
        out.push_back(test::compact_xml_of(element));
    return out;
}

// The text of each row of a table.
std::vector<std::string> row_texts(docx::Element const& table)
{
    std::vector<std::string> texts;
    auto const children = *table.children();
    // Children that are not rows are passed over. The cells of a row are joined without a
    // separator: "Party" and "Name" give "PartyName".
    for (auto const& row : children) {
        if (row.is(docx::Kind::Tr))
            texts.push_back(cursor::element_text(row));
    }
    return texts;
}

bool contains(std::string const& text, std::string_view piece)
{
    return text.find(piece) != std::string::npos;
}

}

// The deleted stretch crosses four runs of the original, so it has to come back as four runs and
// not as one with a shared format. The modified text is underlined throughout, which makes a
// format taken from the wrong side visible.
TEST(RedlineStructure, DeletedRunsKeepTheirOwnProperties)
{
    auto original = make_document(wrapped_paragraph(run("Keep ") + run("this", "<w:i/><w:highlight w:val=\"yellow\"/>") + run(" and ") + run("that", "<w:sz w:val=\"44\"/>") + run(" here.")));
    auto modified = make_document(wrapped_paragraph(run("Keep here.", "<w:u w:val=\"single\"/>")));
    auto redline = redline_of(original, modified);
    EXPECT_EQ(marked(body_of(redline)), "Keep[- this and that-] here.");
    auto runs = element_xml(redline.document.body.children.front().as<docx::P>()->children);
    // The six are "Keep", then " ", "this", " and " and "that" as deleted, then " here.". The
    // first space is a run by itself because it is cut off the original's "Keep ". The count is
    // asserted because the indexes below need it.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_TRUE(contains(runs[2], "<w:i/>") && contains(runs[2], "<w:highlight w:val=\"yellow\"/>") && contains(runs[2], "FF0000")) << runs[2];
    // The plain " and " between the formatted words must take neither the italics of its neighbour
    // nor the underline of the modified text.
    EXPECT_FALSE(contains(runs[3], "<w:i/>") || contains(runs[3], "<w:u ")) << runs[3];
    EXPECT_TRUE(contains(runs[4], "<w:sz w:val=\"44\"/>") && contains(runs[4], "<w:strike w:val=\"on\"/>")) << runs[4];
    // The inserted text's own underline is not the deleted runs'.
    EXPECT_TRUE(contains(runs[5], "<w:u w:val=\"single\"/>")) << runs[5];
    EXPECT_TRUE(test::redline_problems(original, modified).empty());
}

TEST(RedlineStructure, ParagraphsComeBackWholeWithTheirOwnProperties)
{
    // `expected` is in the notation of marked(): brackets speak of characters and ¶ of paragraph
    // marks, so "[-Two.-]-¶" is a paragraph gone whole, while "First half-¶" has lost nothing but
    // its break.
    struct Case {
        std::string original;
        std::string modified;
        std::string expected;
    };
    std::string const heading = "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>";
    std::vector<Case> const cases = {
        // A deleted paragraph between two others stands as one, in its own style.
        { text_paragraph("One.") + text_paragraph("Two.", heading) + text_paragraph("Three."), text_paragraph("One.") + text_paragraph("Three."), "One.|[-Two.-]-¶|Three." },
        // Repeated text: the deletion is slid to the boundary, so the second paragraph keeps
        // its mark and the last one is the deleted one.
        { text_paragraph("A.") + text_paragraph("B.") + text_paragraph("B.", heading), text_paragraph("A.") + text_paragraph("B."), "A.|B.|[-B.-]-¶" },
        { text_paragraph("Clause.") + text_paragraph("Clause.", heading), text_paragraph("Clause."), "Clause.|[-Clause.-]-¶" },
        // An inserted paragraph: only its own mark is new.
        { text_paragraph("A.") + text_paragraph("C."), text_paragraph("A.") + text_paragraph("B.") + text_paragraph("C."), "A.|[+B.+]+¶|C." },
        { text_paragraph("A.") + text_paragraph("A."), text_paragraph("A.") + text_paragraph("B.") + text_paragraph("A."), "A.|[+B.+]+¶|A." },
        // A change that ends where its paragraph ends leaves the mark alone.
        { text_paragraph("1. The rent is due monthly") + text_paragraph("2. Next."), text_paragraph("1. The rent is due weekly") + text_paragraph("2. Next."), "1. The rent is due [-monthly-][+weekly+]|2. Next." },
        // Two paragraphs joined, and one split.
        { text_paragraph("First half") + text_paragraph("second half."), text_paragraph("First half second half."), "First half-¶|[+ +]second half." },
        { text_paragraph("First half second half."), text_paragraph("First half") + text_paragraph("second half."), "First half[- -]+¶|second half." },
    };
    // The shared check compares a redline with its two sources. The exact reading also pins which
    // of several possible markings is chosen, as with the two equal "B." paragraphs, where either
    // could be called the deleted one.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.original + " -> " + c.modified);
        auto original = make_document(c.original);
        auto modified = make_document(c.modified);
        auto redline = redline_of(original, modified);
        auto problems = test::redline_problems(original, modified);
        // The streamed message is evaluated only when the expectation fails, which is when the
        // list has an entry, so front() is not reached on an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(marked(body_of(redline)), c.expected);
    }
    // The deleted heading paragraph has the heading's properties, its mark struck.
    auto redline = redline_of(make_document(cases[0].original), make_document(cases[0].modified));
    // Index 1 is "Two.", back between "One." and "Three.". The pointer leads into `redline`, so
    // that document has to outlive the checks below.
    auto const* deleted = redline.document.body.children[1].as<docx::P>();
    ASSERT_TRUE(deleted && deleted->ppr());
    auto xml = test::compact_xml_of(redline.document.body.children[1]);
    EXPECT_TRUE(contains(xml, "<w:pStyle w:val=\"Heading1\"/>") && contains(xml, "<w:jc w:val=\"center\"/>")) << xml;
    // The paragraph mark has run properties of its own inside the pPr, apart from the runs, so
    // struck text does not prove a struck mark.
    EXPECT_EQ(test::redline_mark(deleted->ppr()->r_pr()), RedlineMark::Deleted);
}

// Takes out the four rows in turn, with and without a paragraph behind the table. A first, middle
// or last row leaves different neighbours to place it by, and without "After." the table is the
// last block before the tagline.
TEST(RedlineStructure, DeletedRowsOfATableThatStaysComeBackAsRows)
{
    std::vector<std::vector<std::string>> const rows = { { "Party", "Name" }, { "Employer", "Acme" }, { "Employee", "Jane" }, { "Date", "Today" } };
    for (size_t gone = 0; gone < rows.size(); ++gone) {
        SCOPED_TRACE("row " + std::to_string(gone));
        auto fewer = rows;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(gone));
        for (std::string after : { text_paragraph("After."), std::string() }) {
            auto original = make_document(text_paragraph("Before.") + table(rows) + after);
            auto modified = make_document(text_paragraph("Before.") + table(fewer) + after);
            auto redline = redline_of(original, modified);
            auto const& body = redline.document.body.children;
            ASSERT_TRUE(body[1].is(docx::Kind::Tbl));
            // All four rows in their old order: a row put back in the wrong place fails here even
            // if its text is complete.
            EXPECT_EQ(row_texts(body[1]), (std::vector<std::string> { "PartyName", "EmployerAcme", "EmployeeJane", "DateToday" }));
            auto read = body_of(redline);
            // One paragraph before the table, two for each of the four rows and one behind it if
            // present: 10, or 9 without it. An extra empty paragraph or a merged cell would change
            // the number.
            EXPECT_EQ(read.size(), 1 + 2 * rows.size() + (after.empty() ? 0 : 1));
            // Paragraph 0 is "Before.", so row `gone` holds paragraph 1 + 2 * gone and the one
            // behind it: 5 and 6 for row 2. The first cell is checked for struck text, the second
            // for a struck paragraph mark.
            EXPECT_EQ(read[1 + 2 * gone].marks.front(), RedlineMark::Deleted);
            EXPECT_EQ(read[2 + 2 * gone].mark, RedlineMark::Deleted);
            auto problems = test::redline_problems(original, modified);
            EXPECT_TRUE(problems.empty()) << problems.front();
        }
    }
}

TEST(RedlineStructure, ARowDeletedAfterACellFilledInComesBackAsARow)
{
    // The placeholder before the row is filled in: the change that replaces it reaches into the
    // deleted row, whose paragraphs still come back as the row.
    std::vector<std::vector<std::string>> const rows = { { "Reporting Manager", "[Manager or role]" }, { "Base Salary", "[Base salary or hourly amount]" }, { "Bonus Terms", "[Bonus summary]" } };
    std::vector<std::vector<std::string>> const filled = { { "Reporting Manager", "Acme Holdings LLC" }, { "Bonus Terms", "[Bonus summary]" } };
    auto original = make_document(table(rows));
    auto modified = make_document(table(filled));
    auto redline = redline_of(original, modified);
    auto const& body = redline.document.body.children;
    ASSERT_TRUE(body[0].is(docx::Kind::Tbl));
    // Old and new words interleave in the filled cell because the two spaces are common to both
    // texts: "[Manager" gives way to "Acme", "or" to "Holdings" and "role]" to "LLC".
    EXPECT_EQ(row_texts(body[0]), (std::vector<std::string> { "Reporting Manager[ManagerAcme orHoldings role]LLC", "Base Salary[Base salary or hourly amount]", "Bonus Terms[Bonus summary]" }));
    // No ¶ follows the filled cell, since its paragraph is kept and just its words change. Both
    // cells of "Base Salary" have struck marks, as their paragraphs are gone from the modified
    // document.
    EXPECT_EQ(marked(body_of(redline)), "Reporting Manager|[-[Manager-][+Acme+] [-or-][+Holdings+] [-role]-][+LLC+]|[-Base Salary-]-¶|[-[Base salary or hourly amount]-]-¶|Bonus Terms|[Bonus summary]");
    auto problems = test::redline_problems(original, modified);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(RedlineStructure, ADeletedTableComesBackAsATable)
{
    auto original = make_document(text_paragraph("Before.") + table({ { "a", "b" }, { "c", "d" } }) + text_paragraph("After."));
    auto modified = make_document(text_paragraph("Before.") + text_paragraph("After."));
    auto redline = redline_of(original, modified);
    auto const& body = redline.document.body.children;
    // "Before.", the table, "After." and the tagline make four children. If the cells came back as
    // loose paragraphs, child 1 would not be a table.
    ASSERT_GE(body.size(), 4u);
    EXPECT_TRUE(body[1].is(docx::Kind::Tbl));
    EXPECT_EQ(marked(body_of(redline)), "Before.|[-a-]-¶|[-b-]-¶|[-c-]-¶|[-d-]-¶|After.");
    auto problems = test::redline_problems(original, modified);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Tables with little or nothing to hold text, and bodies without content. No exact reading is
// expected here; the shared check has to find nothing wrong.
TEST(RedlineStructure, OddTablesAndEmptyStoriesLoseNothing)
{
    // No row means no paragraph and no character, so a comparison of text alone cannot notice this
    // table.
    std::string const no_rows = "<w:tbl><w:tblPr/><w:tblGrid/></w:tbl>";
    std::string const empty_cell = "<w:tbl><w:tr><w:tc><w:tcPr/></w:tc><w:tc>" + text_paragraph("x") + "</w:tc></w:tr></w:tbl>";
    // The first row has no cell while the second is whole. The case that uses this table also
    // moves it from before the paragraph to behind it.
    std::string const no_cells = "<w:tbl><w:tr/><w:tr><w:tc>" + text_paragraph("y") + "</w:tc></w:tr></w:tbl>";
    std::vector<std::pair<std::string, std::string>> const cases = {
        { text_paragraph("A.") + no_rows + text_paragraph("B."), text_paragraph("B.") },
        { text_paragraph("A.") + empty_cell + text_paragraph("B."), text_paragraph("A.") },
        { no_cells + text_paragraph("B."), text_paragraph("B.") + no_cells },
        { table({ { "a", "b" }, { "c", "d" } }), text_paragraph("new") },
        { text_paragraph("Only text."), no_rows },
        { "", text_paragraph("All new.") },
        { text_paragraph("All gone."), "" },
        { table({ { "a", "b" } }) + table({ { "c", "d" } }), table({ { "a", "d" } }) },
    };
    for (auto const& [before, after] : cases) {
        SCOPED_TRACE(before + " -> " + after);
        auto problems = test::redline_problems(make_document(before), make_document(after));
        EXPECT_TRUE(problems.empty()) << problems.front();
        // The same pair the other way round, so that what had to be put back as deleted now has to
        // be marked as inserted.
        auto backwards = test::redline_problems(make_document(after), make_document(before));
        EXPECT_TRUE(backwards.empty()) << backwards.front();
    }
}

TEST(RedlineStructure, ADeletionIntoAHeaderWithoutParagraphsIsKept)
{
    std::string const section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
    auto original = make_document(text_paragraph("Body.") + section);
    add_header_footer(original, "rIdH", true, text_paragraph("Confidential") + text_paragraph("Draft 3"));
    auto modified = make_document(text_paragraph("Body.") + section);
    // The header part is there but has no paragraph, so the two deleted ones find none to be
    // attached to.
    add_header_footer(modified, "rIdH", true, "");
    auto redline = redline_of(original, modified);
    auto const* header = cursor::story_elements(cursor::Cursor::start_of(cursor::Story::header(cursor::HeaderFooterRef::from_id("rIdH"))), redline);
    ASSERT_TRUE(header);
    // Exactly two paragraphs, both wholly struck; an extra empty one made to hold the text would
    // show as another "|".
    EXPECT_EQ(marked(test::read_story(*header)), "[-Confidential-]-¶|[-Draft 3-]-¶");
    auto problems = test::redline_problems(original, modified);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(RedlineStructure, ADeletedFootnoteReferenceComesBackAsAReference)
{
    // Both documents use this very run, so id 2 leads to the note on the first draft in the
    // original and to "Another note." in the modified document.
    std::string const reference = "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"2\"/></w:r>";
    auto note = [](int id, std::string_view text) { return "<w:footnote w:id=\"" + std::to_string(id) + "\">" + wrapped_paragraph("<w:r><w:footnoteRef/></w:r>" + run(text)) + "</w:footnote>"; };
    auto original = make_document(wrapped_paragraph(run("Signed in 2005.") + reference + run(" By both.")));
    set_notes(original, note(2, " The date of the first draft."));
    // The modified document gave the same id to another note.
    auto modified = make_document(wrapped_paragraph(run("Signed in 2005. By both.")) + wrapped_paragraph(run("See") + reference));
    set_notes(modified, note(2, " Another note."));
    auto redline = redline_of(original, modified);
    auto const& first = *redline.document.body.children.front().as<docx::P>();
    std::vector<std::string> runs = element_xml(first.children);
    ASSERT_GE(runs.size(), 2u);
    // Run 0 is "Signed in 2005.", so run 1 is the deleted reference. Its id becomes 3 because 2 is
    // taken; left at 2 it would lead to "Another note.". The red colour shows that it is marked as
    // deleted.
    EXPECT_TRUE(contains(runs[1], "<w:footnoteReference w:id=\"3\"/>") && contains(runs[1], "FF0000")) << runs[1];
    // Both notes must be there: 3 as the copy of the original's note, and 2 as the modified
    // document's own, which its second paragraph still refers to.
    ASSERT_TRUE(docx::has_note_record(redline.footnotes.children, docx::Kind::Footnote, 3));
    ASSERT_TRUE(docx::has_note_record(redline.footnotes.children, docx::Kind::Footnote, 2));
    auto const* copied = cursor::story_elements(cursor::Cursor::start_of(cursor::Story::footnote(3)), redline);
    ASSERT_TRUE(copied);
    // The "|" inside the bracket is no paragraph break, since marked() closes a bracket before it
    // writes one. It is what the reading gives for the footnoteRef run, which is struck together
    // with the text.
    EXPECT_EQ(marked(test::read_story(*copied)), "[-| The date of the first draft.-]-¶");
    auto problems = test::redline_problems(original, modified);
    EXPECT_TRUE(problems.empty()) << problems.front();

    // Without a note of that id in the modified document the reference keeps its id.
    auto bare = make_document(wrapped_paragraph(run("Signed in 2005. By both.")));
    // The modified document has no notes here, so id 2 is free and the note comes over under it; a
    // new number is needed for a clash alone.
    auto kept = redline_of(original, bare);
    EXPECT_TRUE(contains(test::compact_xml_of(kept.document.body.children.front()), "<w:footnoteReference w:id=\"2\"/>"));
    EXPECT_TRUE(docx::has_note_record(kept.footnotes.children, docx::Kind::Footnote, 2));
    EXPECT_TRUE(test::redline_problems(original, bare).empty());
}

TEST(RedlineStructure, ADeletedPictureComesBackAsThePicture)
{
    // The image is named through r:embed, which is looked up in the relationships of the part that
    // holds the drawing, here the header and not the document.
    std::string const picture = "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"914400\"/>"
                                "<wp:docPr id=\"1\" name=\"Logo\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                                "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"logo.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
                                "<pic:blipFill><a:blip r:embed=\"rIdLogo\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
                                "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    std::string const section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
    std::string const png = "\x89PNG\r\n\x1a\n original logo";
    // The body's own drawing has the id the header's had.
    std::string const seal = "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"914400\"/>"
                             "<wp:docPr id=\"1\" name=\"Seal\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"/></a:graphic></wp:inline></w:drawing></w:r>";
    std::string const body = wrapped_paragraph(run("Body.") + seal);
    auto original = make_document(body + section);
    add_header_footer(original, "rIdH", true, wrapped_paragraph(picture + run(" Acme Corp")));
    // The relationship and the bytes are added by hand, since the header's XML alone leads to no
    // file. The target is relative to the header's folder, so "media/logo.png" means the entry
    // "word/media/logo.png".
    auto* part = docx::as_part_root(*original.header_footer("rIdH"));
    part->relationships.relationships.push_back(docx::Relationship::make("rIdLogo", "media/logo.png", docx::RelationshipType::Known::Image));
    original.added_entries.emplace("word/media/logo.png", docx::Docx::AddedEntry { std::make_shared<std::string const>(png), "image/png" });
    auto modified = make_document(body + section);
    // The modified header keeps the text but has neither the relationship nor the image, so the
    // redline has to bring in both with the drawing.
    add_header_footer(modified, "rIdH", true, wrapped_paragraph(run(" Acme Corp")));

    auto redline = redline_of(original, modified);
    auto const* header = docx::as_part_root(*redline.header_footer("rIdH"));
    std::string xml = test::compact_xml_of(header->children.front());
    ASSERT_TRUE(contains(xml, "<w:drawing>")) << xml;
    // The logo had id 1, but the body's "Seal" has it too, and drawing ids should not repeat
    // within a document, so the returning picture gets 2.
    EXPECT_TRUE(contains(xml, "<wp:docPr id=\"2\" name=\"Logo\"/>")) << xml;
    // Skips the nine characters of the attribute name, equals sign and quote to reach the id. The
    // id is read out because the redline need not keep "rIdLogo".
    size_t at = xml.find("r:embed=\"") + 9;
    std::string id = xml.substr(at, xml.find('"', at) - at);
    auto const* relationship = header->relationships.find(id);
    ASSERT_TRUE(relationship);
    // Follows the reference to its end: the target is resolved from the header's own path, and the
    // file found there must equal the original's bytes.
    EXPECT_EQ(redline.read_archive_file(*docx::resolve_part_target(*redline.header_footer_path("rIdH"), relationship->target)), png);
    auto problems = test::redline_problems(original, modified);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(RedlineStructure, NoBreakHyphensAreCompared)
{
    auto original = make_document(wrapped_paragraph("<w:r><w:t>pre</w:t><w:noBreakHyphen/><w:t>existing duties</w:t></w:r>"));
    auto modified = make_document(text_paragraph("preexisting duties"));
    auto redline = redline_of(original, modified);
    // The hyphen belongs to its word, so the two spellings are different words and are swapped
    // whole. If the reading skipped it, both sides would be equal and the change would not show.
    EXPECT_EQ(marked(body_of(redline)), "[-pre\u2011existing-][+preexisting+] duties");
    // The hyphen comes back as the element it was, not as the character U+2011 that the reading
    // shows for it.
    EXPECT_TRUE(contains(test::compact_xml_of(redline.document.body.children.front()), "<w:noBreakHyphen/>"));
    EXPECT_TRUE(test::redline_problems(original, modified).empty());
}

TEST(RedlineStructure, PageFieldsAreComparedByTheirCode)
{
    // A field made of five runs: begin, code, separate, stored result and end. The result is what
    // was last worked out for the page, so it can differ where the code is the same.
    auto field = [](std::string_view instruction, std::string_view result) {
        return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + std::string(instruction)
            + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    auto footer = [&](std::string_view total, std::string_view total_code) { return wrapped_paragraph(run("Page ") + field("PAGE", "1") + run(" of ") + field(total_code, total)); };
    std::string const section = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
    auto with_footer = [&](std::string const& content) {
        auto document = make_document(text_paragraph("Body.") + section);
        add_header_footer(document, "rIdF", false, content);
        return document;
    };
    auto footer_of = [](docx::Docx const& redline) {
        auto const* list = cursor::story_elements(cursor::Cursor::start_of(cursor::Story::footer(cursor::HeaderFooterRef::from_id("rIdF"))), redline);
        return marked(test::read_story(*list));
    };
    // Laid out as 9 pages against never laid out: the same fields.
    auto original = with_footer(footer("9", "NUMPAGES"));
    auto modified = with_footer(footer("1", "NUMPAGES"));
    // The stored results "9" and "1" differ, yet nothing is marked: a field is read as its code in
    // braces, and the codes are equal.
    EXPECT_EQ(footer_of(redline_of(original, modified)), "Page {PAGE} of {NUMPAGES}");
    EXPECT_TRUE(test::redline_problems(original, modified).empty());
    // Another field in its place is a change, and its result comes back with it.
    auto changed = with_footer(footer("2", "SECTIONPAGES"));
    EXPECT_EQ(footer_of(redline_of(original, changed)), "Page {PAGE} of [-{NUMPAGES}-][+{SECTIONPAGES}+]");
    // Kept in a variable because `list` points into it; a temporary would be gone by the next
    // statement.
    auto const redline = redline_of(original, changed);
    auto const* list = docx::as_part_root(*redline.header_footer("rIdF"));
    // The struck NUMPAGES field still carries the original's result 9, not the 2 of the field that
    // took its place.
    EXPECT_TRUE(contains(test::compact_xml_of(list->children.front()), ">9</w:t>"));
    EXPECT_TRUE(test::redline_problems(original, changed).empty());
}

TEST(RedlineStructure, ARemovedHeaderComesBackDeleted)
{
    std::string const section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
    auto original = make_document(text_paragraph("Body.") + section);
    add_header_footer(original, "rIdH", true, text_paragraph("Confidential draft", "<w:jc w:val=\"right\"/>"));
    // Neither the reference nor the header part is there, so the redline has to add both; a
    // reference without its part would lead nowhere.
    auto modified = make_document(text_paragraph("Body.") + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>");
    auto redline = redline_of(original, modified);
    // The id is asked of the redline's section, since the returning header need not have the id it
    // had in the original.
    auto id = redline.document.body.sect_pr.header_id(docx::ST_HdrFtr::Default);
    ASSERT_TRUE(id);
    auto const* header = cursor::story_elements(cursor::Cursor::start_of(cursor::Story::header(cursor::HeaderFooterRef::from_id(std::string(*id)))), redline);
    ASSERT_TRUE(header);
    auto read = test::read_story(*header);
    EXPECT_EQ(marked(read), "[-Confidential draft-]-¶");
    EXPECT_EQ(read.front().paragraph_properties, "<w:jc w:val=\"right\"/>");
    // The header is added to the redline alone; the modified document is still without one.
    EXPECT_FALSE(modified.document.body.sect_pr.header_id(docx::ST_HdrFtr::Default));
    auto problems = test::redline_problems(original, modified);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Kept by the modified document: nothing added.
    auto same = redline_of(original, original);
    // An unneeded copy of a header that is already there would make this count grow.
    EXPECT_EQ(same.document.relationships.parts.size(), original.document.relationships.parts.size());
}
