/*
 * Inserts and removes footnotes, endnotes and comments in small parsed documents and corpus files,
 * then checks the records, the marks in the text, the part registrations and the saved package.
 * Helpers write the input markup and flatten records and marks to short strings, so one comparison
 * covers ids and order together. Insertion returns a caret in the new story, whose container id
 * finds the note or comment again later. Removing a note has a fixed order: the element with the
 * reference is taken out of the document first, then given to remove_note, which drops the records
 * and renumbers the remaining marks.
 */
#include "CursorFixture.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/References.h"
#include "cursor/StoryWalk.h"
#include "cursor/ops/Comments.h"
#include "cursor/ops/Notes.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/elements/run/R.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/styles/Styles.h"
#include "docx/elements/paragraph/P.h"
#include "support/CleanSave.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// "id" per record of a notes or comments part, a star after a separator.
std::string record_ids(docx::ElementList const& records)
{
    std::string out;
    for (auto const& record : records) {
        // Comments and notes keep their ids in different record types, so the kind decides which
        // reader is used. A record without an id shows as "?" instead of vanishing from the
        // string. A new footnote list with one note reads "-1* 0* 1 ".
        auto id = record.is(docx::Kind::Comment) ? docx::comment_id(record) : docx::note_id(record);
        out += id ? std::to_string(*id) : std::string("?");
        if (docx::is_separator_note(record))
            out += "*";
        out += ' ';
    }
    return out;
}

// The ids of the marks of a family in document order over every story.
std::string mark_ids(docx::Docx& document, MarkFamily family)
{
    std::string out;
    // The walk covers the notes and comments as well as the body, so a reference inside a footnote
    // is listed too.
    for_each_element(document, [&](docx::Element& element) {
        if (!is_mark_of(element, family))
            return;
        if (element.is(docx::Kind::CommentRangeStart))
            out += "[";
        else if (element.is(docx::Kind::CommentRangeEnd))
            out += "]";
        // A mark without an id prints -999, which matches no expected string. A comment 0 with a
        // range reads "[0 ]0 0 ": start, end, then the reference.
        out += std::to_string(values::mark_id(element).value_or(-999)) + ' ';
    });
    return out;
}

// The text repeats the id the note starts with. Renumbering changes the attribute but not the
// text, so a test can tell which record it is looking at afterwards.
std::string note_body(std::string_view name, int id)
{
    return "<w:" + std::string(name) + " w:id=\"" + std::to_string(id) + "\"><w:p><w:r><w:t>note " + std::to_string(id) + "</w:t></w:r></w:p></w:" + std::string(name) + ">";
}

// Writes the separator and the continuation separator, with ids first and first + 1. The default
// gives -1 and 0; other starts let a test place the separators among or above the ids of the real
// notes.
std::string separators(std::string_view name, int first = -1)
{
    return "<w:" + std::string(name) + " w:type=\"separator\" w:id=\"" + std::to_string(first) + "\"><w:p><w:r><w:separator/></w:r></w:p></w:" + std::string(name) + ">"
        + "<w:" + std::string(name) + " w:type=\"continuationSeparator\" w:id=\"" + std::to_string(first + 1) + "\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:"
        + std::string(name) + ">";
}

// The reference gets a run of its own, so it is one child of its paragraph, and it takes up one
// character when caret offsets are counted.
std::string reference(char const* kind, int id)
{
    return "<w:r><w:" + std::string(kind) + " w:id=\"" + std::to_string(id) + "\"/></w:r>";
}

// As with the notes, the text keeps the original id: after renumbering, "c2" still marks the
// record that began as comment 2.
std::string comment_record(int id)
{
    return "<w:comment w:id=\"" + std::to_string(id) + "\" w:author=\"x\"><w:p><w:r><w:t>c" + std::to_string(id) + "</w:t></w:r></w:p></w:comment>";
}

// Gives "id->target " per match, so a second registration of the same part would show up as a
// longer string.
std::string relationship_ids_of_type(docx::Docx const& document, docx::RelationshipType::Known type)
{
    std::string out;
    for (auto const& relationship : document.document.relationships.relationships) {
        if (relationship.type == type)
            out += relationship.id + "->" + relationship.target + " ";
    }
    return out;
}

// Counts instead of stopping at the first match, because a part name listed twice must fail the
// test as well.
size_t overrides_named(docx::Docx const& document, std::string_view part_name)
{
    size_t count = 0;
    for (auto const& child : document.content_types.children) {
        if (auto const* entry = child.as<docx::Override>(); entry && entry->part_name == part_name)
            ++count;
    }
    return count;
}

// The baseline is the saved bytes of the document before the edit, for documents that were opened
// from a package. It stays empty for those built from a fragment.
void expect_clean_save(docx::Docx const& document, std::string_view baseline = {})
{
    auto report = quarvel::test::check_clean_save(document, baseline);
    EXPECT_TRUE(report.clean()) << report.to_string();
}

}

TEST(Notes, FirstFootnoteMakesThePart)
{
    auto document = make_document("<w:p><w:r><w:t>abcd</w:t></w:r></w:p>");
    // Offset 2 lies inside the run "abcd", so the insertion has to split it into "ab" and "cd"
    // with the reference's run between them.
    Cursor at = insert_footnote(document, body_at({ 0 }, 2));
    Cursor expected = Cursor::start_of(Story::footnote(1));
    // The note starts with its mark as character 0 and a space as character 1. The caret stands
    // after the space, where the note's text is to be typed.
    expected.char_i = 1;
    expected.is_after_character = true;
    EXPECT_EQ(at, expected);
    // The first note also brings the two separators with it, at -1 and 0, and the note itself
    // starts at 1.
    EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* 1 ");
    // The reference and the note's mark superscript, as Word shows them; the document has no
    // style for them, and none is added.
    size_t const styles = document.styles.children.size();
    EXPECT_EQ(paragraph_xml(document, 0),
        "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr><w:footnoteReference w:id=\"1\" /></w:r><w:r><w:t>cd</w:t></w:r></w:p>");
    // Index 2 skips the two separator records in front of the note.
    EXPECT_EQ(xml_of(document.footnotes.children.at(2)),
        "<w:footnote w:id=\"1\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr><w:footnoteRef /></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p></w:footnote>");
    EXPECT_EQ(document.styles.children.size(), styles);
    EXPECT_EQ(relationship_ids_of_type(document, docx::RelationshipType::Known::Footnotes), "quarvelFootnotesRId->footnotes.xml ");
    EXPECT_EQ(overrides_named(document, "/word/footnotes.xml"), 1u);
    EXPECT_EQ(elements_text(*story_elements(at, document)), "| ");
    expect_clean_save(document);
}

// A new note's reference takes the document's own character style for note references,
// found by its built-in name whatever its id, or by Word's id; without one, or where that id
// names a style of another type, the reference is superscript itself.
TEST(Notes, TheReferenceTakesTheNoteReferenceStyle)
{
    struct Case {
        char const* what;
        bool endnote;
        std::string styles;
        char const* reference_properties;
    };
    // The style's id is not Word's, so this one can be found by its name alone.
    std::string const german = "<w:style w:type=\"character\" w:styleId=\"Funotenzeichen\"><w:name w:val=\"Footnote Reference\"/><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>";
    // This style has no name, so the match has to come from the id.
    std::string const by_id = "<w:style w:type=\"character\" w:styleId=\"EndnoteReference\"><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>";
    // The id is the expected one but the style is a paragraph style. A run cannot use it as its
    // character style, so the search must look at the type too and fall back to direct
    // superscript.
    std::string const taken = "<w:style w:type=\"paragraph\" w:styleId=\"EndnoteReference\"><w:name w:val=\"My endnotes\"/></w:style>";
    Case const cases[] = {
        { "a footnote, the document's style named for it", false, german, "<w:rPr><w:rStyle w:val=\"Funotenzeichen\" /></w:rPr>" },
        { "an endnote, a style of Word's id", true, by_id, "<w:rPr><w:rStyle w:val=\"EndnoteReference\" /></w:rPr>" },
        { "an endnote, no style for it", true, german, "<w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr>" },
        { "an endnote, the id taken by a paragraph style", true, taken, "<w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = make_document("<w:p><w:r><w:t>abcd</w:t></w:r></w:p>");
        document.styles.add_style(docx::parse_fixed<docx::Style>(c.styles));
        // Counted after the test's own style is added and before the insertion, so a style added
        // by the insertion would show.
        size_t const styles_before = document.styles.children.size();
        Cursor at = c.endnote ? insert_endnote(document, body_at({ 0 }, 2)) : insert_footnote(document, body_at({ 0 }, 2));
        auto const& paragraph = *document.document.body.children.at(0).as<docx::P>();
        // Three children are the two halves of the split run with the reference's run in the
        // middle, at index 1.
        ASSERT_EQ(paragraph.children.size(), 3u);
        auto const* reference = paragraph.children[1].as<docx::R>();
        ASSERT_TRUE(reference && reference->rpr());
        // The properties are cloned because the wrapper element made for printing takes its own
        // value; the document under test stays whole for the checks that follow.
        EXPECT_EQ(xml_of(docx::Element::make<docx::RPr>(values::clone(*reference->rpr()))), c.reference_properties);
        // The separators take indexes 0 and 1 in either list, so the new note is at 2.
        auto const& note = (c.endnote ? document.endnotes.children : document.footnotes.children).at(2);
        // The note's mark is in the first run of its first paragraph and has to be formatted like
        // the reference in the body.
        auto const* mark = note.children()->front().children()->front().as<docx::R>();
        ASSERT_TRUE(mark && mark->rpr());
        EXPECT_EQ(xml_of(docx::Element::make<docx::RPr>(values::clone(*mark->rpr()))), c.reference_properties) << "the mark in the note";
        EXPECT_EQ(document.styles.children.size(), styles_before) << "no style added";
        EXPECT_EQ(elements_text(*story_elements(at, document)), "| ");
        expect_clean_save(document);
    }
}

// A new note's paragraph takes the document's paragraph style for note text, found as the
// reference's style is; a document without one leaves the paragraph unstyled.
TEST(Notes, TheNotesTextTakesTheNoteTextStyle)
{
    struct Case {
        char const* what;
        bool endnote;
        std::string styles;
        char const* paragraph_start;
    };
    // This style sets a font size and has a foreign id, which again leaves its name as the way to
    // find it.
    std::string const german = "<w:style w:type=\"paragraph\" w:styleId=\"Funotentext\"><w:name w:val=\"footnote text\"/><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:style>";
    std::string const by_id = "<w:style w:type=\"paragraph\" w:styleId=\"EndnoteText\"><w:name w:val=\"Notes at the end\"/></w:style>";
    // The id fits but the type is character, so naming it as a paragraph style would be wrong and
    // the note's paragraph has to stay without one.
    std::string const character = "<w:style w:type=\"character\" w:styleId=\"FootnoteText\"><w:name w:val=\"Not a paragraph's\"/></w:style>";
    Case const cases[] = {
        { "a footnote, the style named for it", false, german, "<w:p><w:pPr><w:pStyle w:val=\"Funotentext\" /></w:pPr><w:r>" },
        { "an endnote, a style of Word's id", true, by_id, "<w:p><w:pPr><w:pStyle w:val=\"EndnoteText\" /></w:pPr><w:r>" },
        { "an endnote, no style for it", true, german, "<w:p><w:r>" },
        { "a footnote, the id taken by a character style", false, character, "<w:p><w:r>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = make_document("<w:p><w:r><w:t>abcd</w:t></w:r></w:p>");
        document.styles.add_style(docx::parse_fixed<docx::Style>(c.styles));
        // The caret returned is not needed here, as the note is read from its list below.
        c.endnote ? insert_endnote(document, body_at({ 0 }, 2)) : insert_footnote(document, body_at({ 0 }, 2));
        auto const& note = (c.endnote ? document.endnotes.children : document.footnotes.children).at(2);
        std::string const xml = xml_of(note.children()->front());
        // Comparing the start is enough: "<w:p><w:r>" can match only if no paragraph properties
        // were written before the first run.
        EXPECT_TRUE(xml.starts_with(c.paragraph_start)) << xml;
        expect_clean_save(document);
    }
}

// A note's story belongs to no section: the caret a new note leaves names section 0, as the
// pages name the note's lines, whichever section holds the reference.
TEST(Notes, TheCaretInANewNoteNamesNoSection)
{
    for (bool endnote : { false, true }) {
        SCOPED_TRACE(endnote ? "endnote" : "footnote");
        auto document = make_document("<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>");
        Cursor caret = body_at({ 1 }, 1);
        // The first paragraph carries the section break, so the second one is in section 1. A
        // section copied from this caret into the result would therefore be seen; start_of leaves
        // the expected one at 0.
        caret.section_i = 1;
        Cursor at = endnote ? insert_endnote(document, caret) : insert_footnote(document, caret);
        Cursor expected = Cursor::start_of(endnote ? Story::endnote(1) : Story::footnote(1));
        expected.char_i = 1;
        expected.is_after_character = true;
        EXPECT_EQ(at, expected);
    }
}

TEST(Notes, NewIdsFollowTheReferenceOrder)
{
    // The new note takes the id of the first reference after the caret, and ids from that one up
    // rise by one. With no later reference it takes one past the largest id in the list. For notes
    // 1 and 2 and a caret between their references, the new note is 2 and the old 2 becomes 3.
    struct Case {
        char const* what;
        std::string body;
        std::string notes;
        Cursor caret;
        int64_t id;
        char const* records;
        char const* references;
    };
    // The first paragraph begins with its reference, so offset 1 there is right behind it. The
    // second has its reference after "cd", so an offset of 1 there is in front of it.
    std::string two = "<w:p>" + reference("footnoteReference", 1) + "<w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>cd</w:t></w:r>" + reference("footnoteReference", 2) + "</w:p>";
    Case const cases[] = {
        { "before both", "<w:p><w:r><w:t>x</w:t></w:r></w:p>" + two, separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2), body_at({ 0 }, 0), 1,
            "-1* 0* 1 2 3 ", "1 2 3 " },
        { "between", two, separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2), body_at({ 1 }, 1), 2, "-1* 0* 1 2 3 ", "1 2 3 " },
        { "right after a reference", two, separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2), body_at({ 0 }, 1), 2, "-1* 0* 1 2 3 ",
            "1 2 3 " },
        { "after the end of an earlier paragraph", two, separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2), body_at({ 1 }, 3, true), 3,
            "-1* 0* 1 2 3 ", "1 2 3 " },
        // Separators numbered 0 and 1: the Part's count would give 1, a separator's id.
        { "separators 0 and 1", "<w:p><w:r><w:t>ab</w:t></w:r>" + reference("footnoteReference", 2) + "</w:p>", separators("footnote", 0) + note_body("footnote", 2),
            body_at({ 0 }, 1), 2, "0* 1* 2 3 ", "2 3 " },
        { "separators 0 and 1, at the end", "<w:p><w:r><w:t>ab</w:t></w:r>" + reference("footnoteReference", 2) + "</w:p>",
            separators("footnote", 0) + note_body("footnote", 2), body_at({ 0 }, 2, true), 3, "0* 1* 2 3 ", "2 3 " },
        // A separator whose id lies above the first later reference's: one past the largest.
        { "a separator in the way", "<w:p><w:r><w:t>ab</w:t></w:r>" + reference("footnoteReference", 1) + "</w:p>", separators("footnote", 5) + note_body("footnote", 1),
            body_at({ 0 }, 0), 7, "5* 6* 1 7 ", "7 1 " },
        // A reference inside a hyperlink is renumbered with the others.
        { "inside a hyperlink", "<w:p><w:r><w:t>ab</w:t></w:r><w:hyperlink r:id=\"rId1\">" + reference("footnoteReference", 1) + "</w:hyperlink></w:p>",
            separators("footnote") + note_body("footnote", 1), body_at({ 0 }, 0), 1, "-1* 0* 1 2 ", "1 2 " },
        // Ids out of reference order: the first later one is taken, all from it raised.
        { "out of order", "<w:p>" + reference("footnoteReference", 2) + reference("footnoteReference", 1) + "</w:p>",
            separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2), body_at({ 0 }, 0, true), 1, "-1* 0* 1 2 3 ", "3 1 2 " },
    };
    for (auto const& c : cases) {
        // Each case starts from a newly parsed document, since the insertion renumbers records and
        // references in place.
        auto document = make_document(c.body);
        set_notes(document, c.notes);
        Cursor at = insert_footnote(document, c.caret);
        EXPECT_EQ(at.container, Story::footnote(c.id)) << c.what;
        // The order matters as well as the ids: a note placed between two others has its record
        // between theirs, not at the end of the list.
        EXPECT_EQ(record_ids(document.footnotes.children), c.records) << c.what;
        // In the out of order case the caret is behind reference 2 and before reference 1. The new
        // note takes 1, the old 1 becomes 2 and the old 2 becomes 3, which reads "3 1 2 " in
        // document order.
        EXPECT_EQ(mark_ids(document, MarkFamily::Footnote), c.references) << c.what;
        expect_clean_save(document);
    }
}

TEST(Notes, FootnotesAndEndnotesCountApart)
{
    auto document = make_document("<w:p>" + reference("footnoteReference", 1) + reference("footnoteReference", 2) + reference("footnoteReference", 3)
        + "<w:r><w:t>x</w:t></w:r></w:p>");
    set_notes(document, separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2) + note_body("footnote", 3));
    // The caret is behind three footnote references, none of which counts here: the endnote gets
    // id 1 in its own list, with its own pair of separators, and the footnotes keep their ids.
    Cursor at = insert_endnote(document, body_at({ 0 }, 3));
    EXPECT_EQ(at.container, Story::endnote(1));
    EXPECT_EQ(record_ids(document.endnotes.children), "-1* 0* 1 ");
    EXPECT_EQ(mark_ids(document, MarkFamily::Footnote), "1 2 3 ");
    expect_clean_save(document);
}

TEST(Notes, NothingOutsideTheBodyOrAtAStaleCaret)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    set_notes(document, separators("footnote") + note_body("footnote", 1));
    std::string before = paragraph_xml(document, 0);
    // Three carets are in other stories: a footnote, a header and a comment. The last two are in
    // the body but name no paragraph: there is no block 4, and the path { 0, 0 } leads below
    // paragraph 0 into its run.
    for (Cursor caret : { Cursor::start_of(Story::footnote(1)), Cursor::start_of(Story::header(HeaderFooterRef::on_page(1))), Cursor::start_of(Story::comment(0)),
             body_at({ 4 }, 0), body_at({ 0, 0 }, 0) }) {
        EXPECT_EQ(insert_footnote(document, caret), caret);
        EXPECT_EQ(insert_endnote(document, caret), caret);
        EXPECT_EQ(insert_comment(document, caret, Identity {}).cursor, caret);
    }
    EXPECT_EQ(paragraph_xml(document, 0), before);
    EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* 1 ");
    // A refused insertion must not leave a new part behind either: the endnotes stay without even
    // their separators, and no comments part exists.
    EXPECT_TRUE(document.endnotes.children.empty());
    EXPECT_FALSE(document.has_part(docx::PartKind::Comments));
}

TEST(Notes, RemovedContentTakesItsNotesAndComments)
{
    // The table holds footnotes 2 and 3 and comment 0. Footnote 4 and comment 1, with its range,
    // come after it, so removing the table must both drop records and renumber what follows.
    auto document = make_document("<w:p>" + reference("footnoteReference", 1) + "</w:p>"
        + "<w:tbl><w:tr><w:tc><w:p>" + reference("footnoteReference", 2) + reference("commentReference", 0) + reference("footnoteReference", 3) + "</w:p></w:tc></w:tr></w:tbl>"
        + "<w:p><w:commentRangeStart w:id=\"1\"/>" + reference("footnoteReference", 4) + "<w:commentRangeEnd w:id=\"1\"/>" + reference("commentReference", 1) + "</w:p>");
    set_notes(document, separators("footnote") + note_body("footnote", 1) + note_body("footnote", 2) + note_body("footnote", 3) + note_body("footnote", 4));
    set_comments(document, comment_record(0) + comment_record(1));

    auto removed = remove_element(body_at({ 1 }), document);
    ASSERT_TRUE(removed);
    // The table is already out of the document at this point, so the references in it no longer
    // count as uses of their notes. Called before the removal, the notes would still be referenced
    // and would stay.
    remove_note(document, *removed);
    EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* 1 2 ");
    // Two notes below 4 are gone, so it falls by two to 2, while footnote 1 in front of the table
    // keeps its id.
    EXPECT_EQ(mark_ids(document, MarkFamily::Footnote), "1 2 ");
    // The ids alone could hide the removal of the wrong record; the unchanged text proves that the
    // note now numbered 2 is the former 4.
    EXPECT_EQ(elements_text(*story_elements(Cursor::start_of(Story::footnote(2)), document)), "note 4");
    EXPECT_EQ(record_ids(document.comments.children), "0 ");
    // Former comment 1 is now 0, and its range start and end have to follow the reference, or the
    // range would name a comment that does not exist.
    EXPECT_EQ(mark_ids(document, MarkFamily::Comment), "[0 ]0 0 ");
    expect_clean_save(document);

    // A reference whose note is missing, and one naming a separator, change nothing.
    for (int id : { 9, 0, -1 }) {
        // The reference is parsed on its own and is not part of the document, which stands for
        // content already taken out.
        remove_note(document, docx::parse_fixed_element(reference("footnoteReference", id)));
        EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* 1 2 ");
    }
    // A note still referenced elsewhere stays.
    remove_note(document, docx::parse_fixed_element(reference("footnoteReference", 2)));
    EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* 1 2 ");
}

// A note whose own text holds a reference of its kind (a hostile file's): removing it lowers
// the later ids of the marks that stay, and touches none of those it took with it.
TEST(Notes, RemovingANoteThatHoldsAReferenceLowersOnlyTheMarksThatStay)
{
    auto document = make_document("<w:p>" + reference("footnoteReference", 1) + "</w:p><w:p>" + reference("footnoteReference", 3) + "</w:p>");
    // The reference to note 2 is inside note 1, not in the body, so it disappears from the
    // document together with note 1.
    set_notes(document, separators("footnote") + "<w:footnote w:id=\"1\"><w:p><w:r><w:t>note 1</w:t></w:r>" + reference("footnoteReference", 2) + "</w:p></w:footnote>"
        + note_body("footnote", 2) + note_body("footnote", 3));
    auto removed = remove_element(body_at({ 0 }), document);
    ASSERT_TRUE(removed);
    remove_note(document, *removed);
    // One record is dropped, not two. Note 2 stays although its reference went with note 1, and
    // becomes 1, while note 3 becomes 2.
    EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* 1 2 ");
    // The single mark left is the one in the second paragraph, lowered from 3 to 2. Lowering it
    // once per removed reference would have given 1.
    EXPECT_EQ(mark_ids(document, MarkFamily::Footnote), "2 ");
    EXPECT_EQ(elements_text(*story_elements(Cursor::start_of(Story::footnote(2)), document)), "note 3");
    expect_clean_save(document);
}

TEST(Notes, RemovingTheOnlyFootnoteKeepsTheSeparators)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    insert_footnote(document, body_at({ 0 }, 1));
    // The insertion split "ab", so the paragraph's children are "a", the reference's run and "b",
    // and child 1 is the reference.
    auto removed = remove_element(body_at({ 0, 1 }), document);
    ASSERT_TRUE(removed);
    remove_note(document, *removed);
    // The part outlives its last note: the separators, the relationship and the content type entry
    // stay, so the package remains consistent and a later note can use them.
    EXPECT_EQ(record_ids(document.footnotes.children), "-1* 0* ");
    EXPECT_EQ(relationship_ids_of_type(document, docx::RelationshipType::Known::Footnotes), "quarvelFootnotesRId->footnotes.xml ");
    EXPECT_EQ(overrides_named(document, "/word/footnotes.xml"), 1u);
    expect_clean_save(document);
}

TEST(Comments, FirstCommentMakesThePart)
{
    auto document = make_document("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Identity identity;
    identity.first_name = "Ann";
    identity.last_name = "Lee";
    // Passing the date makes the record comparable as a whole; it is written into the comment and
    // handed back unchanged.
    auto added = insert_comment(document, body_at({ 0 }, 1), identity, "2024-01-31T09:05:00Z");
    // Comments count from 0 and have no separators. The new comment's paragraph is empty, so the
    // caret is at its start and not behind a mark, unlike in a note.
    EXPECT_EQ(added.cursor, Cursor::start_of(Story::comment(0)));
    EXPECT_EQ(added.date, "2024-01-31T09:05:00Z");
    EXPECT_EQ(relationship_ids_of_type(document, docx::RelationshipType::Known::Comments), "quarvelCommentsRId->comments.xml ");
    EXPECT_EQ(overrides_named(document, "/word/comments.xml"), 1u);
    ASSERT_EQ(document.comments.children.size(), 1u);
    EXPECT_EQ(xml_of(document.comments.children[0]), "<w:comment w:id=\"0\" w:author=\"Lee, Ann\" w:date=\"2024-01-31T09:05:00Z\"><w:p></w:p></w:comment>");
    // The comment gets a reference but no range, as it was inserted at a caret with nothing
    // selected.
    EXPECT_EQ(paragraph_xml(document, 0), "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:commentReference w:id=\"0\" /></w:r><w:r><w:t>bc</w:t></w:r></w:p>");
    expect_clean_save(document);

    // Without a date the clock's, handed back for a replay.
    auto now = insert_comment(document, body_at({ 0 }, 0), identity);
    EXPECT_TRUE(std::regex_match(now.date, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"))) << now.date;
    // The second comment is inserted in front of the first one's reference, so it takes id 0 and
    // the earlier comment becomes 1.
    EXPECT_EQ(now.cursor.container, Story::comment(0));
    EXPECT_EQ(record_ids(document.comments.children), "0 1 ");
}

TEST(Comments, AuthorFromTheIdentity)
{
    struct Case {
        std::optional<std::string> first;
        std::optional<std::string> last;
        char const* author;
    };
    // The author is the last name, followed by a comma and the first name if there is one. An
    // empty name counts as a missing one, so a first name alone gives ", Ann", and "Author" is
    // used when both are empty.
    Case const cases[] = {
        { "Ann", "Lee", "Lee, Ann" },
        { std::nullopt, "Lee", "Lee" },
        { "Ann", std::nullopt, ", Ann" },
        { "Ann", "", ", Ann" },
        { "", "Lee", "Lee" },
        { std::nullopt, std::nullopt, "Author" },
        { "", "", "Author" },
    };
    for (auto const& c : cases) {
        Identity identity;
        identity.first_name = c.first;
        identity.last_name = c.last;
        EXPECT_EQ(identity.comment_author(), c.author);
    }
}

// With no name set, the comment is written with the author Word gives one it does not know,
// never with an empty author.
TEST(Comments, ACommentWithoutANameIsWrittenWithTheUnknownAuthor)
{
    auto document = make_document("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Identity identity;
    // An empty last name and an unset first name cover both ways of having no name in one
    // identity.
    identity.last_name = "";
    (void)insert_comment(document, body_at({ 0 }, 1), identity, "2024-01-31T09:05:00Z");
    ASSERT_EQ(document.comments.children.size(), 1u);
    EXPECT_EQ(xml_of(document.comments.children[0]), "<w:comment w:id=\"0\" w:author=\"Author\" w:date=\"2024-01-31T09:05:00Z\"><w:p></w:p></w:comment>");
}

TEST(Comments, RegistrationUsesFreeIdsAndTheExistingPart)
{
    // The fixed id taken by another relationship: a free one.
    auto taken = make_document("<w:p/>");
    // Takes up the id that a new comments part would normally be registered under, for a part that
    // has nothing to do with comments.
    taken.document.relationships.relationships.push_back(docx::Relationship::make("quarvelCommentsRId", "other.xml", docx::RelationshipType::Known::CustomXmlProps));
    insert_comment(taken, body_at({ 0 }), Identity {}, "2024-01-01T00:00:00Z");
    // Kept for the second half of the test, which compares the registration after reopening with
    // this string.
    auto ids = relationship_ids_of_type(taken, docx::RelationshipType::Known::Comments);
    EXPECT_EQ(ids.find("quarvelCommentsRId"), std::string::npos) << ids;
    EXPECT_NE(ids.find("->comments.xml"), std::string::npos) << ids;
    expect_clean_save(taken);

    // A package whose comments part has another name keeps its own registration.
    auto bytes = taken.save_to_bytes();
    ASSERT_FALSE(bytes.is_error());
    auto reopened = docx::Docx::open(*bytes);
    ASSERT_FALSE(reopened.is_error());
    docx::Docx& document = *reopened;
    // Removing the one comment empties the list but leaves the part registered. The next insertion
    // must then reuse that registration and not add another relationship or a second content type
    // entry.
    remove_comment(document, 0);
    EXPECT_TRUE(document.comments.children.empty());
    insert_comment(document, body_at({ 0 }), Identity {}, "2024-01-01T00:00:00Z");
    EXPECT_EQ(relationship_ids_of_type(document, docx::RelationshipType::Known::Comments), ids);
    EXPECT_EQ(overrides_named(document, "/word/comments.xml"), 1u);
    // This document was opened from saved bytes, so those bytes are the baseline for the check.
    expect_clean_save(document, *bytes);
}

// The same rule as for notes: the new comment takes the id of the first reference after the caret
// and later ids rise by one, or it takes one past the largest id when no reference follows. Gaps
// are kept, so with 0 and 2 a comment at the end becomes 3, and one between them becomes 2 and
// pushes the old 2 to 3.
TEST(Comments, IdsFollowTheReferenceOrder)
{
    struct Case {
        char const* what;
        std::vector<int> ids;
        Cursor caret;
        int64_t id;
        char const* records;
        char const* marks;
    };
    // One paragraph per comment: range start, text, range end, reference.
    Case const cases[] = {
        { "between 0 and 1", { 0, 1 }, body_at({ 1 }, 0), 1, "0 1 2 ", "[0 ]0 0 1 [2 ]2 2 " },
        { "after all", { 0, 1 }, body_at({ 2 }, 0), 2, "0 1 2 ", "[0 ]0 0 [1 ]1 1 2 " },
        // Ids 3, 4, 5: the Part's count would give 0 and index past the list.
        { "ids from 3", { 3, 4, 5 }, body_at({ 0 }, 0), 3, "3 4 5 6 ", "3 [4 ]4 4 [5 ]5 5 [6 ]6 6 " },
        // Ids 0 and 2: the Part's count would give 1 and then two comments 2.
        { "ids 0 and 2", { 0, 2 }, body_at({ 2 }, 0), 3, "0 2 3 ", "[0 ]0 0 [2 ]2 2 3 " },
        { "ids 0 and 2, between", { 0, 2 }, body_at({ 1 }, 0), 2, "0 2 3 ", "[0 ]0 0 2 [3 ]3 3 " },
    };
    for (auto const& c : cases) {
        std::string body;
        std::string records;
        for (int id : c.ids) {
            body += "<w:p><w:commentRangeStart w:id=\"" + std::to_string(id) + "\"/><w:r><w:t>t</w:t></w:r><w:commentRangeEnd w:id=\"" + std::to_string(id) + "\"/>"
                + reference("commentReference", id) + "</w:p>";
            records += comment_record(id);
        }
        // The empty last paragraph gives the caret a place behind all the comments; its index
        // equals the number of ids in the case.
        body += "<w:p/>";
        auto document = make_document(body);
        set_comments(document, records);
        auto added = insert_comment(document, c.caret, Identity {}, "2024-01-01T00:00:00Z");
        EXPECT_EQ(added.cursor.container, Story::comment(c.id)) << c.what;
        EXPECT_EQ(record_ids(document.comments.children), c.records) << c.what;
        // A caret at offset 0 comes before the range start of its paragraph, so the new reference
        // is listed ahead of the "[" of the comment that follows it.
        EXPECT_EQ(mark_ids(document, MarkFamily::Comment), c.marks) << c.what;
        expect_clean_save(document);
    }
}

TEST(Comments, DeleteRemovesEveryMarkAndLowersLaterIds)
{
    // The range of comment 1 starts as a block of its own in front of the first paragraph and ends
    // inside the second. Its marks are therefore on two levels of the tree, and the deletion has
    // to find them on both.
    auto document = make_document("<w:commentRangeStart w:id=\"1\"/>"
                                  "<w:p><w:r><w:t>a</w:t></w:r>"
        + reference("commentReference", 0) + "</w:p><w:p><w:r><w:t>bc</w:t></w:r>" + reference("commentReference", 1) + "<w:commentRangeEnd w:id=\"1\"/><w:r><w:t>d</w:t></w:r>"
        + reference("footnoteReference", 1) + "</w:p><w:p>" + reference("commentReference", 2) + "</w:p>");
    // The footnote also refers to comment 2, which checks that renumbering reaches stories other
    // than the body.
    set_notes(document, separators("footnote") + "<w:footnote w:id=\"1\"><w:p>" + reference("commentReference", 2) + "</w:p></w:footnote>");
    set_comments(document, comment_record(0) + comment_record(1) + comment_record(2));

    Cursor at = delete_comment(document, Cursor::start_of(Story::comment(1)));
    // The caret where the reference stood: the block-level range start before it is gone.
    EXPECT_EQ(at, body_at({ 1 }, 2));
    EXPECT_EQ(record_ids(document.comments.children), "0 1 ");
    // Comment 0 keeps its id. Both references to comment 2, in the body and in the footnote, are
    // now 1, and no bracket is left from the deleted range.
    EXPECT_EQ(mark_ids(document, MarkFamily::Comment), "0 1 1 ");
    EXPECT_EQ(elements_text(*story_elements(Cursor::start_of(Story::comment(1)), document)), "c2");
    expect_clean_save(document);

    Cursor in_body = body_at({ 0 }, 1);
    EXPECT_EQ(delete_comment(document, in_body), in_body) << "a caret outside a comment stays";
    Cursor nowhere = Cursor::start_of(Story::comment(42));
    // An id with no comment changes nothing and gives the caret back as it came.
    EXPECT_EQ(delete_comment(document, nowhere), nowhere);
    EXPECT_EQ(record_ids(document.comments.children), "0 1 ");

    // A comment without a reference in the body: removed, the caret to the body's start.
    set_comments(document, comment_record(0) + comment_record(1) + comment_record(2));
    EXPECT_EQ(delete_comment(document, Cursor::start_of(Story::comment(2))), Cursor {});
    EXPECT_EQ(record_ids(document.comments.children), "0 1 ");
}

namespace {

// The start of the middle top-level paragraph with text, and its length.
std::optional<Cursor> middle_of_body(docx::Docx const& document)
{
    std::vector<size_t> with_text;
    auto const& body = document.document.body.children;
    for (size_t i = 0; i < body.size(); ++i) {
        // Paragraphs without text are passed over, and so are tables, since the path built below
        // has just a top-level index.
        if (body[i].is(docx::Kind::P) && text_length(body[i]) > 0)
            with_text.push_back(i);
    }
    if (with_text.empty())
        return std::nullopt;
    // The list is not empty here, so half its size is a valid index: five paragraphs give the
    // third, and one gives itself.
    size_t index = with_text[with_text.size() / 2];
    // The offset is 2, or the end of the paragraph if its text is shorter, so the caret is valid
    // in a one-letter paragraph too. In longer text it usually falls inside a run and makes the
    // insertion split it.
    Cursor at = body_at({ static_cast<uint32_t>(index) }, std::min<uint64_t>(text_length(body[index]), 2));
    return at;
}

// The count of an element name in the saved parts (footnote properties stay where they were).
size_t count_in_save(std::string const& bytes, std::string_view needle)
{
    auto archive = docx::Archive::open(std::make_shared<std::string const>(bytes));
    size_t count = 0;
    for (auto const& entry : archive->entries()) {
        auto text = archive->read(entry.name);
        if (text.is_error())
            continue;
        // The search resumes one byte behind the last match. A needle without its closing bracket,
        // such as "<w:footnotePr", counts the element with or without attributes but not its end
        // tag.
        for (size_t at = text->find(needle); at != std::string::npos; at = text->find(needle, at + 1))
            ++count;
    }
    return count;
}

// Lists the ids in record order, so a separator that was renumbered, moved or lost changes the
// string.
std::string separators_of(docx::ElementList const& notes)
{
    std::string out;
    for (auto const& note : notes) {
        if (docx::is_separator_note(note))
            out += std::to_string(docx::note_id(note).value_or(999)) + " ";
    }
    return out;
}

// Takes the run holding a reference of a family with that id out of the body and removes what
// it referenced, as a deletion does.
void delete_reference(docx::Docx& document, MarkFamily family, int64_t id)
{
    std::optional<docx::Element> taken;
    // The lambda calls itself for nested lists, which needs a name with a declared type; hence
    // std::function. It looks at a run before going into its children and stops at the first match
    // in document order.
    std::function<bool(docx::ElementList&)> take = [&](docx::ElementList& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (auto* run = list[i].as<docx::R>()) {
                for (auto const& child : run->children) {
                    if (child.is(reference_kind(family)) && values::mark_id(child).value_or(-999) == id) {
                        // The run is moved out before its slot is erased. Erasing shifts the list
                        // and leaves the loops' pointers and references stale, so the function
                        // returns at once.
                        taken = std::move(list[i]);
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        return true;
                    }
                }
            }
            // Elements that hold no children give a null list and are passed over. A true result
            // from below ends the search on this level too.
            if (auto* children = list[i].children_mut(); children && take(*children))
                return true;
        }
        return false;
    };
    // Stops here if no such reference is found, because taken would then be empty when it is
    // dereferenced. The removal of the note comes second, once the reference is out of the body.
    ASSERT_TRUE(take(document.document.body.children));
    remove_note(document, *taken);
}

}

// The parameter is the corpus document's name, which also goes into the names of the files written
// for outside checking.
class AnnotationCorpus : public ::testing::TestWithParam<char const*> { };

TEST_P(AnnotationCorpus, NotesAndCommentsInsertedAndRemoved)
{
    auto opened = open_corpus_document(GetParam());
    ASSERT_TRUE(opened);
    docx::Docx& document = *opened;
    // Saved before the first edit, as it is the baseline for every later check and for the count
    // of footnote properties.
    auto unedited = document.save_to_bytes(docx::Docx::SaveMode::SaveAs);
    ASSERT_FALSE(unedited.is_error());
    // Runs at once and keeps the text of each story list as it was, for the comparison after
    // everything has been removed.
    auto const original_texts = [&] {
        std::vector<std::string> texts;
        for_each_story_list(document, [&](docx::ElementList& list) { texts.push_back(elements_text(list)); });
        return texts;
    }();
    std::string const footnote_separators = separators_of(document.footnotes.children);
    std::string const endnote_separators = separators_of(document.endnotes.children);
    size_t const footnote_properties = count_in_save(*unedited, "<w:footnotePr");

    auto caret = middle_of_body(document);
    ASSERT_TRUE(caret);
    // Called after each step, not just at the end, so a failure names the edit that caused it.
    auto check = [&](char const* step) {
        SCOPED_TRACE(step);
        auto report = quarvel::test::check_clean_save(document, *unedited);
        EXPECT_TRUE(report.clean()) << report.to_string();
        // For scripts/libreoffice-check.sh: QUARVEL_EDITED_OUT names a folder for the saves.
        if (char const* out = std::getenv("QUARVEL_EDITED_OUT"); out && *out) {
            std::string file = std::string(GetParam()) + "-" + step + ".docx";
            // Slashes and spaces become underscores, so a name like "poi/x.docx" does not point
            // into a subfolder and the output folder stays flat.
            for (char& c : file) {
                if (c == '/' || c == ' ')
                    c = '_';
            }
            std::ofstream(std::filesystem::path(out) / file, std::ios::binary) << report.bytes;
        }
        // A document that had no separators gains them with its first note, so the comparison
        // applies only where there were some before. Those must keep their ids and order.
        if (!footnote_separators.empty()) {
            EXPECT_EQ(separators_of(document.footnotes.children), footnote_separators);
        }
        if (!endnote_separators.empty()) {
            EXPECT_EQ(separators_of(document.endnotes.children), endnote_separators);
        }
        EXPECT_EQ(count_in_save(report.bytes, "<w:footnotePr"), footnote_properties);
    };

    // All three insertions use the same caret. It stays valid because an insertion adds characters
    // at that offset but no blocks to the body, so the path to the paragraph does not change.
    Cursor footnote = insert_footnote(document, *caret);
    ASSERT_EQ(footnote.container.kind, StoryKind::Footnote);
    check("footnote inserted");
    Cursor endnote = insert_endnote(document, *caret);
    ASSERT_EQ(endnote.container.kind, StoryKind::Endnote);
    check("endnote inserted");
    auto comment = insert_comment(document, *caret, Identity {}, "2024-01-31T09:05:00Z");
    ASSERT_EQ(comment.cursor.container.kind, StoryKind::Comment);
    check("comment inserted");

    // The caret goes back to the body, where the reference stood.
    EXPECT_EQ(delete_comment(document, comment.cursor).container.kind, StoryKind::Body);
    check("comment deleted");
    // The id taken from the insertion still fits, as no other endnote was added or removed since.
    // The same holds for the footnote below.
    delete_reference(document, MarkFamily::Endnote, endnote.container.id);
    check("endnote removed");
    delete_reference(document, MarkFamily::Footnote, footnote.container.id);
    check("footnote removed");

    std::vector<std::string> texts;
    for_each_story_list(document, [&](docx::ElementList& list) { texts.push_back(elements_text(list)); });
    // Text is compared and not markup, since an insertion inside a run splits it in two.
    EXPECT_EQ(texts, original_texts) << "the text is as it was";
}

// The documents run as separate tests, so a failure in one does not keep the others from being
// checked.
INSTANTIATE_TEST_SUITE_P(Corpus, AnnotationCorpus,
    ::testing::Values("poi/form_footnotes.docx", "mammoth/endnotes.docx", "mammoth/comments.docx", "python-docx/features_steps_test_files_comments-rich-para.docx",
        "poi/WordWithAttachments.docx", "pandoc/notes.docx", "poi/bug65649.docx"),
    corpus_case_name);

TEST(StoryWalk, ParagraphRunsInOrder)
{
    // The runs sit directly in the paragraph, in a deletion, in an insertion and in a deletion
    // inside that insertion. They have to come out in reading order at any of these depths, with
    // deleted text included.
    auto document = make_document("<w:p><w:r><w:t>a</w:t></w:r><w:del w:id=\"1\" w:author=\"x\"><w:r><w:delText>b</w:delText></w:r></w:del>"
                                  "<w:ins w:id=\"2\" w:author=\"x\"><w:r><w:t>c</w:t></w:r><w:del w:id=\"3\" w:author=\"x\"><w:r><w:delText>d</w:delText></w:r></w:del></w:ins>"
                                  "<w:hyperlink r:id=\"rId1\"><w:r><w:t>e</w:t></w:r></w:hyperlink><w:r><w:t>f</w:t></w:r></w:p>");
    std::string order;
    for (auto* run : paragraph_runs(*paragraph_at(body_at({ 0 }), document)))
        order += elements_text(run->children);
    EXPECT_EQ(order, "abcdf") << "runs of a hyperlink are not the paragraph's own";
}
