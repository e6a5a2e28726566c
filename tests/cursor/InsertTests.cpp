/*
 * Checks how elements and text are inserted into a paragraph, by comparing the XML written
 * afterwards with an exact string. Tables of cases build a one-paragraph document, insert at a
 * character offset or cursor, and read body block 0 back. Lower-level tests hand a position chain
 * or a single run straight to the editing functions, and the last one checks the cursor that text
 * insertion returns. The writer puts a space before "/>", so expected strings differ from the
 * input XML even where nothing changed.
 */
#include "CursorFixture.h"

#include "cursor/ops/Insert.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// The body's first paragraph written, the namespace declarations left out.
std::string first_paragraph(docx::Docx const& document)
{
    return paragraph_xml(document, 0);
}

// The run has no properties of its own, so a w:rPr showing up on it in a result would mean it had
// picked up a neighbour's style.
docx::Element footnote_run(int64_t id)
{
    return docx::parse_fixed_element("<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>");
}

}

TEST(Insert, ElementSplitsTheRunAtItsPosition)
{
    struct Case {
        // Only the content of the paragraph: the loop adds the w:p around it, while the expected
        // string holds the whole w:p.
        char const* paragraph;
        uint64_t offset;
        char const* after;
    };
    // Offsets count characters. A tab is one of them and a bookmark none, so offset 1 in "a", tab,
    // "b" falls between the "a" and the tab, and offset 0 behind a bookmark start still lands
    // after the bookmark. Both halves of a split run keep its properties, and a cut at a run's
    // edge leaves no empty run behind.
    Case const cases[] = {
        { "<w:r><w:rPr><w:i/></w:rPr><w:t>abcd</w:t></w:r>", 2,
            "<w:p><w:r><w:rPr><w:i /></w:rPr><w:t>ab</w:t></w:r><w:r><w:footnoteReference w:id=\"1\" /></w:r><w:r><w:rPr><w:i /></w:rPr><w:t>cd</w:t></w:r></w:p>" },
        { "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>ab</w:t></w:r>", 0,
            "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\" /><w:r><w:footnoteReference w:id=\"1\" /></w:r><w:r><w:t>ab</w:t></w:r></w:p>" },
        { "<w:r><w:t>ab</w:t></w:r>", 2, "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:footnoteReference w:id=\"1\" /></w:r></w:p>" },
        { "", 0, "<w:p><w:r><w:footnoteReference w:id=\"1\" /></w:r></w:p>" },
        { "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", 1,
            "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"1\" /></w:r><w:r><w:tab /><w:t>b</w:t></w:r></w:p>" },
        { "<w:hyperlink r:id=\"rId1\"><w:r><w:t>ab</w:t></w:r></w:hyperlink>", 1,
            "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"1\" /></w:r><w:r><w:t>b</w:t></w:r></w:hyperlink></w:p>" },
        // A paragraph of bookmarks only: after them, not nowhere.
        { "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:bookmarkEnd w:id=\"0\"/>", 0,
            "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\" /><w:bookmarkEnd w:id=\"0\" /><w:r><w:footnoteReference w:id=\"1\" /></w:r></w:p>" },
    };
    for (auto const& c : cases) {
        // Insertion changes the document, so each case starts from a new one.
        auto document = make_document(std::string("<w:p>") + c.paragraph + "</w:p>");
        EXPECT_NE(insert_element_at_cursor(document, footnote_run(1), body_at({ 0 }, c.offset)), nullptr) << c.paragraph;
        EXPECT_EQ(first_paragraph(document), c.after) << c.paragraph;
    }
}

TEST(Insert, ElementWithoutAParagraphIsDropped)
{
    auto document = make_document("<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
    std::string before = first_paragraph(document);
    EXPECT_EQ(insert_element_at_cursor(document, footnote_run(1), body_at({ 0, 0 })), nullptr) << "a row is no paragraph";
    // The body has a single block, so index 4 names nothing.
    EXPECT_EQ(insert_element_at_cursor(document, footnote_run(1), body_at({ 4 })), nullptr);
    EXPECT_EQ(first_paragraph(document), before);
}

TEST(Insert, TextGoesWhereTheRunsSay)
{
    struct Case {
        char const* paragraph;
        uint64_t offset;
        // False passes no style, and the text then joins the run it lands in; true passes bold().
        bool bold;
        char const* text;
        char const* after;
    };
    // Bold text splits a plain run but joins one that is already bold, and an empty run takes the
    // style itself. At the border of two runs, offset 2 in "ab" and "cd", the text goes to the end
    // of the first. The ß case has two bytes per character, so offset 1 must not be read as a byte
    // index.
    Case const cases[] = {
        { "<w:r><w:t>abc</w:t></w:r>", 3, false, "de", "<w:p><w:r><w:t>abcde</w:t></w:r></w:p>" },
        { "<w:r><w:t>abc</w:t></w:r>", 1, true, "X",
            "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>X</w:t></w:r><w:r><w:t>bc</w:t></w:r></w:p>" },
        { "<w:r><w:rPr><w:b/></w:rPr><w:t>abc</w:t></w:r>", 1, true, "X", "<w:p><w:r><w:rPr><w:b /></w:rPr><w:t>aXbc</w:t></w:r></w:p>" },
        { "<w:r/>", 0, true, "X", "<w:p><w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>X</w:t></w:r></w:p>" },
        { "<w:r><w:tab/><w:tab/></w:r>", 1, false, "X", "<w:p><w:r><w:tab /><w:t>X</w:t><w:tab /></w:r></w:p>" },
        { "<w:r><w:t>ab</w:t><w:tab/></w:r>", 3, false, "X", "<w:p><w:r><w:t>ab</w:t><w:tab /><w:t>X</w:t></w:r></w:p>" },
        { "<w:r><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r>", 2, false, "X", "<w:p><w:r><w:t>abX</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>" },
        { "<w:r><w:t>\xC3\x9F\xC3\x9F</w:t></w:r>", 1, false, "x", "<w:p><w:r><w:t>\xC3\x9Fx\xC3\x9F</w:t></w:r></w:p>" },
        // A line feed is stored as a break: other word processors show one inside w:t as a space.
        { "<w:r><w:t>abcd</w:t></w:r>", 2, false, "1\n2", "<w:p><w:r><w:t>ab1</w:t><w:br /><w:t>2cd</w:t></w:r></w:p>" },
        { "", 0, false, "\n", "<w:p><w:r><w:br /></w:r></w:p>" },
    };
    for (auto const& c : cases) {
        auto document = make_document(std::string("<w:p>") + c.paragraph + "</w:p>");
        auto const& children = document.document.body.children.front().children_mut();
        insert_text_at(locate_in_elements(*children, c.offset), *children, c.text, c.bold ? std::optional(bold()) : std::nullopt);
        EXPECT_EQ(first_paragraph(document), c.after) << c.paragraph << " + " << c.text;
    }
}

TEST(Insert, TextPastTheChildrenAppendsARun)
{
    auto document = make_document("<w:p><w:r><w:t>a</w:t></w:r></w:p>");
    auto& children = *document.document.body.children.front().children_mut();
    // The chain is written by hand: child 5 of a paragraph with one run, which must append instead
    // of reading out of range.
    insert_text_at(PositionChain { PositionStep { 5, 0 } }, children, "z", bold());
    EXPECT_EQ(first_paragraph(document), "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>z</w:t></w:r></w:p>");
}

TEST(Insert, RunSplitsKeepMarksWhole)
{
    auto document = make_document("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>ab</w:t><w:footnoteReference w:id=\"12\"/><w:t>cd</w:t></w:r></w:p>");
    // A reference, so the split shortens the run inside the document and returns the rest.
    auto& run = *document.document.body.children.front().children_mut()->front().as<docx::R>();
    // The note mark takes two positions here, 2 to 4 after "ab". Offset 3 falls inside it, and the
    // mark moves whole to the tail.
    docx::R tail = split_run(run, 3);
    EXPECT_EQ(xml_of(docx::Element::make<docx::R>(run)), "<w:r><w:rPr><w:i /></w:rPr><w:t>ab</w:t></w:r>");
    EXPECT_EQ(xml_of(docx::Element::make<docx::R>(tail)), "<w:r><w:rPr><w:i /></w:rPr><w:footnoteReference w:id=\"12\" /><w:t>cd</w:t></w:r>");

    docx::R head = tail;
    // Two positions for the mark and one for "c" make 3. This works on a copy, as the tail is
    // needed uncut below.
    truncate_run(head, 3);
    EXPECT_EQ(xml_of(docx::Element::make<docx::R>(head)), "<w:r><w:rPr><w:i /></w:rPr><w:footnoteReference w:id=\"12\" /><w:t>c</w:t></w:r>");
    drop_run_head(tail, 2);
    EXPECT_EQ(xml_of(docx::Element::make<docx::R>(tail)), "<w:r><w:rPr><w:i /></w:rPr><w:t>cd</w:t></w:r>");
}

TEST(Insert, TextAtCursor)
{
    struct Case {
        char const* paragraph;
        Cursor at;
        char const* text;
        Cursor after;
    };
    // At the paragraph's end the returned cursor stands after the last character, elsewhere before
    // the next one. "de" put after character 2 of "abc" gives five characters, so the result is
    // after character 4; "x" put before character 1 gives a cursor before character 2.
    Case const cases[] = {
        { "", body_at({ 0 }), "a", body_at({ 0 }, 0, true) },
        { "<w:r><w:t>abc</w:t></w:r>", body_at({ 0 }, 2, true), "de", body_at({ 0 }, 4, true) },
        { "<w:r><w:t>abc</w:t></w:r>", body_at({ 0 }, 1), "x", body_at({ 0 }, 2) },
        { "<w:r><w:t>abc</w:t></w:r>", body_at({ 0 }, 3), "\n", body_at({ 0 }, 3, true) },
    };
    for (auto const& c : cases) {
        auto document = make_document(std::string("<w:p>") + c.paragraph + "</w:p>");
        EXPECT_EQ(insert_text_at_cursor(document, c.text, std::nullopt, c.at), c.after) << c.paragraph << " + " << c.text;
    }

    auto document = make_document("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    std::string before = first_paragraph(document);
    Cursor stale = body_at({ 3 }, 1);
    EXPECT_EQ(insert_text_at_cursor(document, "x", bold(), stale), stale) << "a cursor that names nothing stays";
    EXPECT_EQ(first_paragraph(document), before);
}
