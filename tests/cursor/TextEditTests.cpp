/*
 * Checks typing, splitting, joining, deleting and cutting by applying edits to small documents
 * built from WordprocessingML and comparing the result as text, as XML or as a caret. Several
 * tests are tables of cases run through one loop, with at_caret applying an edit at a caret and
 * over_range applying it to a selection. In the compact text form a slash separates paragraphs,
 * and a caret is a path, a character offset and a flag for standing after that character rather
 * than before it. Edits change the document in place, so each case builds its own.
 */
#include "EditFixture.h"

#include "cursor/ops/Cut.h"
#include "cursor/ops/Delete.h"
#include "cursor/ops/Text.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

std::string const plain_xy = "<w:p><w:r><w:t>xy</w:t></w:r></w:p>";

}

TEST(TextEdit, TypingAtACaret)
{
    struct Case {
        char const* name;
        std::string body;
        Cursor caret;
        std::string text;
        std::string texts;
        Cursor after;
    };
    // In the first row, two characters typed at offset 1 move the caret to 3. At a paragraph's end
    // the expected caret is the flagged form on the last character: after a, a line feed and b, it
    // stands after b, at offset 0 of the second paragraph. The b after the control characters is a
    // separate literal, since as a hex digit it would be read as part of the escape.
    Case const cases[] = {
        { "middle", plain_xy, body_at({ 0 }, 1), "ab", "xaby", body_at({ 0 }, 3) },
        { "line feed ends the paragraph", plain_xy, body_at({ 0 }, 1, true), "a\nb", "xya/b", body_at({ 1 }, 0, true) },
        { "CR LF as one line feed", plain_xy, body_at({ 0 }, 1, true), "a\r\nb", "xya/b", body_at({ 1 }, 0, true) },
        { "a lone CR too", plain_xy, body_at({ 0 }, 1, true), "a\rb", "xya/b", body_at({ 1 }, 0, true) },
        { "controls dropped", plain_xy, body_at({ 0 }, 0), std::string("a\x01\x0b", 3) + "b", "abxy", body_at({ 0 }, 2) },
        { "empty text", plain_xy, body_at({ 0 }, 1), "", "xy", body_at({ 0 }, 1) },
        { "only a line feed is Enter", plain_xy, body_at({ 0 }, 1), "\n", "x/y", body_at({ 1 }, 0) },
        { "tab", "<w:p/>", body_at({ 0 }), "a\tb", "a\tb", body_at({ 0 }, 2, true) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(c.body);
        auto caret = at_caret(document, edit::InsertText { c.text }, c.caret);
        ASSERT_TRUE(caret);
        EXPECT_EQ(*caret, c.after);
        EXPECT_EQ(body_texts(document), c.texts);
        expect_clean(document);
    }
}

TEST(TextEdit, TypedTextIsNormalised)
{
    struct Case {
        char const* name;
        std::string text;
        std::string normalised;
    };
    // The row with a NUL gives its length because the text would otherwise end at the NUL. U+FFFE
    // and U+FFFF share the lead byte EF with U+FEFF and U+FFFD, which must stay, so looking at the
    // first byte alone is not enough. A sequence cut short, EF BF, gives one U+FFFD for the two
    // bytes together, not one for each.
    Case const cases[] = {
        { "plain", "clause 1. The Supplier", "clause 1. The Supplier" },
        { "CR LF and a lone CR", "a\r\nb\rc\n", "a\nb\nc\n" },
        { "CR at the end", "a\r", "a\n" },
        { "controls dropped, tab kept", std::string("a\x01\tb\x0b\x00", 6) + "c", "a\tbc" },
        { "U+FFFE and U+FFFF dropped", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF", "ab" },
        { "other EF sequences kept", "\xEF\xBB\xBF" "a\xEF\xBF\xBD", "\xEF\xBB\xBF" "a\xEF\xBF\xBD" },
        { "EF at the end", "a\xEF\xBF", "a\xEF\xBF\xBD" },
        { "invalid bytes as U+FFFD", "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
        { "multibyte kept", "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x84", "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x84" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(normalise_typed_text(c.text), c.normalised) << c.name;
}

// A paste of many lines gives the paragraphs that typing its lines one after another gives
// (one line feed at a time), wherever the caret stands and whatever the paragraph holds.
TEST(TextEdit, APasteOfManyLinesMakesTheParagraphsOfItsLinesTypedOneByOne)
{
    std::string lines;
    for (int n = 0; n < 40; ++n) {
        if (n == 5)
            lines += "\n";
        else if (n == 9)
            lines += "  spaced  \n";
        else if (n == 14)
            lines += "with\ta tab\n";
        else if (n == 20)
            lines += "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 line\r\n";
        else
            lines += std::to_string(n) + ". The Supplier shall deliver the Goods.\n";
    }
    struct Case {
        char const* name;
        std::string body;
        Cursor caret;
        // The lines' paragraphs are copies of the line before's (at the story's own level,
        // whether blocks follow the paragraph or not).
        bool copies { true };
    };
    std::string const numbered = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:spacing w:after=\"120\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Clause text</w:t></w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>";
    Case const cases[] = {
        { "in the middle of a run", plain_xy, body_at({ 0 }, 1) },
        { "at the start of a numbered clause", numbered, body_at({ 0 }, 0) },
        { "in a numbered clause", numbered, body_at({ 0 }, 4) },
        { "at the end, with the mark's formatting", "<w:p><w:pPr><w:rPr><w:i/></w:rPr></w:pPr><w:r><w:t>xy</w:t></w:r></w:p><w:p/>", body_at({ 0 }, 1, true) },
        // The lines after the first take the formatting of the text before the caret.
        { "at the end of a formatted run", "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"18\"/></w:rPr><w:t>xy</w:t></w:r></w:p><w:p/>", body_at({ 0 }, 1, true) },
        { "at the end of a formatted cell's text", "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>xy</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>", body_at({ 0, 0, 0, 0 }, 1, true), false },
        { "in a paragraph ending a section", "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>xy</w:t></w:r></w:p><w:p/>", body_at({ 0 }, 1) },
        { "before a bookmark", "<w:p><w:r><w:t>x</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>y</w:t></w:r><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>z</w:t></w:r></w:p><w:p/>", body_at({ 0 }, 1) },
        { "before a tab", "<w:p><w:r><w:t>x</w:t><w:tab/><w:t>y</w:t></w:r></w:p><w:p/>", body_at({ 0 }, 1) },
        { "in an empty paragraph", "<w:p/><w:p/>", body_at({ 0 }, 0) },
        { "in the last paragraph", "<w:p/><w:p><w:r><w:t>xy</w:t></w:r></w:p>", body_at({ 1 }, 1) },
        { "at the end of the last paragraph", "<w:p><w:r><w:t>xy</w:t></w:r></w:p>", body_at({ 0 }, 1, true) },
        { "in the last paragraph, empty", "<w:p/>", body_at({ 0 }, 0) },
    };
    for (auto const& ending : { std::string(), std::string("last line") }) {
        std::string const text = lines + ending;
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ending.empty() ? ", ending with a line feed" : ""));
            auto pasted = make_document(c.body);
            auto caret = at_caret(pasted, edit::InsertText { text }, c.caret);
            ASSERT_TRUE(caret);

            auto typed = make_document(c.body);
            Cursor at = c.caret;
            for (size_t start = 0; start < text.size();) {
                size_t const end = text.find('\n', start);
                size_t const next = end == std::string::npos ? text.size() : end + 1;
                auto after = at_caret(typed, edit::InsertText { text.substr(start, next - start) }, at);
                ASSERT_TRUE(after);
                at = *after;
                start = next;
            }
            // XML is compared rather than text, so a lost property or a run divided differently
            // also fails.
            EXPECT_EQ(body_xml(pasted), body_xml(typed));
            EXPECT_EQ(*caret, at);
            if (c.body.find("Arial") != std::string::npos) {
                EXPECT_GE(occurrences(body_xml(pasted), "<w:sz w:val=\"18\" /></w:rPr><w:t"), 39u) << "a line's run lost the formatting before the caret";
            }
            expect_clean(pasted);

            // Every line but the first, the last and those next to the few made another way
            // (empty, with a tab) is a copy.
            auto counted = make_document(c.body);
            size_t copied = 0;
            EXPECT_EQ(insert_text(counted, text, std::nullopt, c.caret, &copied), *caret);
            EXPECT_EQ(body_xml(counted), body_xml(pasted));
            // In this case the caret's first offset names a table, so the checks on neighbouring
            // body paragraphs do not apply and are skipped.
            if (!c.copies) {
                EXPECT_EQ(copied, 0u);
                continue;
            }
            EXPECT_GE(copied, 25u);
            // The copies hold one set of properties with the paragraph they copy, their runs
            // one set of run properties; a change to one copy's leaves the others' as they were.
            size_t const model = c.caret.path.offsets[0] + 1;
            auto const& blocks = counted.document.body.children;
            auto const* source = blocks[model].as<docx::P>();
            ASSERT_TRUE(source);
            auto const run_of = [](docx::P const& paragraph) {
                for (auto const& child : paragraph.children) {
                    if (auto const* run = child.as<docx::R>())
                        return run;
                }
                // The cast gives this return the same type as the one above, which a lambda
                // without a stated return type requires.
                return static_cast<docx::R const*>(nullptr);
            };
            for (size_t copy = model + 1; copy < model + 4; ++copy) {
                auto const* paragraph = blocks[copy].as<docx::P>();
                ASSERT_TRUE(paragraph && run_of(*paragraph) && run_of(*source));
                EXPECT_EQ(paragraph->shared_ppr(), source->shared_ppr());
                // Two null pointers would also compare equal above, so this ties a shared set to
                // the source really having properties.
                EXPECT_EQ(paragraph->shared_ppr() != nullptr, source->ppr() != nullptr);
                EXPECT_EQ(run_of(*paragraph)->shared_rpr(), run_of(*source)->shared_rpr());
                EXPECT_EQ(run_of(*paragraph)->shared_rpr() != nullptr, run_of(*source)->rpr() != nullptr);
            }
            // Must come after the comparisons of whole documents, since from here on counted no
            // longer matches pasted.
            counted.document.body.children[model + 1].as<docx::P>()->ensure_ppr().set_child(docx::parse_fixed_element("<w:jc w:val=\"center\"/>"));
            EXPECT_NE(paragraph_xml(counted, model + 1), paragraph_xml(typed, model + 1));
            // One is the paragraph copied from and the other a later copy, so a change leaking in
            // either direction would show against typed.
            for (size_t other : { model, model + 2 })
                EXPECT_EQ(paragraph_xml(counted, other), paragraph_xml(typed, other));
        }
    }
}

TEST(TextEdit, TabsAndBreaksAreElements)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    at_caret(document, edit::InsertText { "\t" }, body_at({ 0 }, 1));
    // The tab counts as one character: a is at 0 and the tab at 1, so offset 2 is just before b.
    at_caret(document, edit::InsertLineBreak {}, body_at({ 0 }, 2));
    EXPECT_EQ(paragraph_xml(document, 0), "<w:p><w:r><w:t>a</w:t><w:tab /><w:br /><w:t>b</w:t></w:r></w:p>");
    // Reopened, the saved file has the same text.
    auto report = quarvel::test::check_clean_save(document);
    EXPECT_TRUE(report.clean()) << report.to_string();
    auto reopened = docx::Docx::open(report.bytes);
    ASSERT_FALSE(reopened.is_error());
    EXPECT_EQ(body_texts(reopened.value()), "a\t\nb");
    // The text form shows a break as a line feed, so it alone could not tell a break element from
    // a line feed stored in the text.
    EXPECT_NE(body_xml(reopened.value()).find("<w:br />"), std::string::npos) << "a typed line break is a w:br";
}

// Typed and pasted text takes the formatting of the character before the caret; only an empty
// paragraph gives its mark's. Enter at a paragraph's end carries the text's formatting on.
TEST(TextEdit, TypedTextTakesTheFormattingBeforeTheCaret)
{
    std::string const bold_mark = "<w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:pPr>";
    std::string const heading = "<w:p>" + bold_mark + "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>Term</w:t></w:r></w:p>";
    struct Case {
        char const* name;
        std::string body;
        // Applied in order to one document, so each caret is given for the state that the edits
        // before it leave.
        std::vector<std::pair<EditOp::Payload, Cursor>> edits;
        std::string expected;
    };
    auto type = [](std::string text) { return EditOp::Payload(edit::InsertText { std::move(text) }); };
    Case cases[] = {
        { "at the end of plain text whose mark is bold", "<w:p>" + bold_mark + "<w:r><w:t>xy</w:t></w:r></w:p>", {},
            "<w:p><w:pPr><w:rPr><w:b /><w:sz w:val=\"28\" /></w:rPr></w:pPr><w:r><w:t>xyz</w:t></w:r></w:p>" },
        { "in the middle", "<w:p>" + bold_mark + "<w:r><w:t>xy</w:t></w:r></w:p>", {},
            "<w:p><w:pPr><w:rPr><w:b /><w:sz w:val=\"28\" /></w:rPr></w:pPr><w:r><w:t>xzy</w:t></w:r></w:p>" },
        { "in an empty paragraph", "<w:p>" + bold_mark + "</w:p>", {},
            "<w:p><w:pPr><w:rPr><w:b /><w:sz w:val=\"28\" /></w:rPr></w:pPr><w:r><w:rPr><w:b /><w:sz w:val=\"28\" /></w:rPr><w:t>z</w:t></w:r></w:p>" },
        { "two lines pasted at the end", "<w:p>" + bold_mark + "<w:r><w:t>xy</w:t></w:r></w:p>", {},
            "<w:p><w:pPr /><w:r><w:t>xya</w:t></w:r></w:p><w:p><w:pPr /><w:r><w:t>b</w:t></w:r></w:p>" },
        { "Enter after a heading whose text is not bold, then typing", heading, {},
            "<w:p><w:pPr><w:rPr><w:b w:val=\"0\" /></w:rPr></w:pPr><w:r><w:rPr><w:b w:val=\"0\" /></w:rPr><w:t>Term</w:t></w:r></w:p>"
            "<w:p><w:pPr><w:rPr><w:b w:val=\"0\" /></w:rPr></w:pPr><w:r><w:rPr><w:b w:val=\"0\" /></w:rPr><w:t>z</w:t></w:r></w:p>" },
    };
    // The edits are added by index, so these numbers must follow the order of the rows above.
    cases[0].edits.emplace_back(type("z"), body_at({ 0 }, 1, true));
    cases[1].edits.emplace_back(type("z"), body_at({ 0 }, 1));
    cases[2].edits.emplace_back(type("z"), body_at({ 0 }, 0));
    // The existing run has no formatting of its own, so the bold, size 28 mark gives way too: both
    // paragraphs end up with empty paragraph properties.
    cases[3].edits.emplace_back(type("a\nb"), body_at({ 0 }, 1, true));
    // Enter at the end gives both marks the text's own setting, bold off. The z then goes into an
    // empty paragraph, so it is that new mark, not the original bold one, that formats it.
    cases[4].edits.emplace_back(edit::SplitParagraph {}, body_at({ 0 }, 3, true));
    cases[4].edits.emplace_back(type("z"), body_at({ 1 }, 0));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(c.body);
        // The payload is moved out, so a row can be run only once, and cases cannot be const.
        for (auto& [op, caret] : c.edits)
            ASSERT_TRUE(at_caret(document, std::move(op), caret));
        EXPECT_EQ(body_xml(document), c.expected);
    }
}

TEST(TextEdit, SplitKeepsMarksOnTheirSide)
{
    auto document = make_document("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>ab</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"c\"/>"
                                  "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:t>cd</w:t></w:r><w:bookmarkEnd w:id=\"0\"/><w:bookmarkEnd w:id=\"1\"/></w:p>");
    // Offset 2 is the gap between b and c, where the start of the second bookmark and the field
    // character also stand. The total counts and the exact first paragraph together prove that
    // both went to the second paragraph, with none lost or doubled.
    auto caret = split_paragraph(document, body_at({ 0 }, 2));
    EXPECT_EQ(caret, body_at({ 1 }, 0));
    std::string xml = body_xml(document);
    EXPECT_EQ(occurrences(xml, "w:bookmarkStart"), 2u) << xml;
    EXPECT_EQ(occurrences(xml, "w:bookmarkEnd"), 2u) << xml;
    EXPECT_EQ(occurrences(xml, "<w:fldChar "), 1u) << xml;
    EXPECT_EQ(paragraph_xml(document, 0), "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\" /><w:r><w:t>ab</w:t></w:r></w:p>");
    expect_clean(document);
}

TEST(TextEdit, SplitMovesTheSectionBreakAndSharedRevisionIds)
{
    auto document = make_document("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr>"
                                  "<w:ins w:id=\"5\" w:author=\"a\"><w:r><w:t>abcd</w:t></w:r></w:ins></w:p>"
                                  "<w:p><w:ins w:id=\"6\" w:author=\"a\"><w:r><w:t>e</w:t></w:r></w:ins><w:del w:id=\"9\" w:author=\"a\"><w:r><w:delText>f</w:delText></w:r></w:del></w:p>");
    split_paragraph(document, body_at({ 0 }, 2));
    EXPECT_EQ(body_texts(document), "ab/cd/ef");
    std::string xml = body_xml(document);
    // A section break sits in the last paragraph of its section, so after the split it has to be
    // on the second half; left on the first, it would push cd into the next section.
    EXPECT_EQ(paragraph_xml(document, 0).find("w:sectPr"), std::string::npos);
    EXPECT_NE(paragraph_xml(document, 1).find("w:sectPr"), std::string::npos);
    // Cutting the insertion in two makes four revisions out of three, and these four ids account
    // for all of them. That fits the second half taking 6 while the old 6 and 9 move up to 7 and
    // 10. An id used twice would give a count of 2.
    for (char const* id : { "w:id=\"5\"", "w:id=\"6\"", "w:id=\"7\"", "w:id=\"10\"" })
        EXPECT_EQ(occurrences(xml, id), 1u) << id << " in " << xml;
}

TEST(TextEdit, PageBreakGoesAtTheSplitPoint)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>cd</w:t></w:r></w:p>");
    // Offset 3 falls inside the italic run, so that run is cut: c stays before the break, d moves
    // to the new paragraph, and the break gets a run of its own without the italics.
    auto caret = at_caret(document, edit::InsertPageBreak {}, body_at({ 0 }, 3));
    EXPECT_EQ(caret, body_at({ 1 }, 0));
    EXPECT_EQ(paragraph_xml(document, 0),
        "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:rPr><w:i /></w:rPr><w:t>c</w:t></w:r><w:r><w:br w:type=\"page\" /></w:r></w:p>");
    EXPECT_EQ(body_texts(document), "abc\n/d");
}

TEST(TextEdit, TabAfterABookmarkIsKept)
{
    auto document = make_document("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:bookmarkEnd w:id=\"0\"/></w:p>");
    auto caret = at_caret(document, edit::InsertTab {}, body_at({ 0 }));
    EXPECT_EQ(body_texts(document), "\t");
    // The paragraph held no characters before, so the tab is character 0 and the caret stands
    // after it.
    EXPECT_EQ(caret, body_at({ 0 }, 0, true));
}

TEST(TextEdit, MissingTargetsLeaveTheCaret)
{
    auto document = make_document(plain_xy);
    std::string before = body_xml(document);
    // The document has one paragraph, so path 7 leads nowhere. These edits hand back the caret
    // they were given, unlike the deletions below, which give no caret when there is nothing to
    // delete.
    EXPECT_EQ(at_caret(document, edit::SplitParagraph {}, body_at({ 7 }, 1)), body_at({ 7 }, 1));
    EXPECT_EQ(at_caret(document, edit::InsertPageBreak {}, body_at({ 7 }, 1)), body_at({ 7 }, 1));
    EXPECT_EQ(at_caret(document, edit::InsertTab {}, body_at({ 7 }, 1)), body_at({ 7 }, 1));
    EXPECT_EQ(body_xml(document), before);
}

TEST(DeleteEdit, CharactersAndJoins)
{
    struct Case {
        char const* name;
        std::string body;
        bool backward;
        Cursor caret;
        std::string texts;
        // Empty when the edit does nothing, as at either end of the document or next to a table.
        std::optional<Cursor> after;
    };
    std::string const two = "<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>cd</w:t></w:r></w:p>";
    // Deleting c at offset 2 of abc leaves no character there, so the caret becomes the flagged
    // form after b. Joining in either direction gives the same caret, at the seam after b. A tab
    // is one character, so backspace at offset 2 takes it whole.
    Case const cases[] = {
        { "a character", "<w:p><w:r><w:t>abcd</w:t></w:r></w:p>", false, body_at({ 0 }, 2), "abd", body_at({ 0 }, 2) },
        { "the last character", "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", false, body_at({ 0 }, 2), "ab", body_at({ 0 }, 1, true) },
        { "join forward", two, false, body_at({ 0 }, 1, true), "abcd", body_at({ 0 }, 1, true) },
        { "join backward", two, true, body_at({ 1 }, 0), "abcd", body_at({ 0 }, 1, true) },
        { "backspace at the start", two, true, body_at({ 0 }, 0), "ab/cd", std::nullopt },
        { "delete at the very end", two, false, body_at({ 1 }, 1, true), "ab/cd", std::nullopt },
        { "before a table", "<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>",
            false, body_at({ 0 }, 1, true), "ab/t/", std::nullopt },
        { "after a table", "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>ab</w:t></w:r></w:p>",
            true, body_at({ 1 }, 0), "t/ab", std::nullopt },
        { "a whole reference", "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>", true, body_at({ 0 }, 2), "ab", body_at({ 0 }, 1) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(c.body);
        auto caret = c.backward ? at_caret(document, edit::DeleteBackward {}, c.caret) : at_caret(document, edit::DeleteForward {}, c.caret);
        EXPECT_EQ(caret, c.after);
        EXPECT_EQ(body_texts(document), c.texts);
        expect_clean(document);
    }
}

TEST(DeleteEdit, JoinTakesTheSecondParagraphsSectionBreak)
{
    auto document = make_document("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>ab</w:t></w:r></w:p>"
                                  "<w:p><w:pPr><w:jc w:val=\"right\"/><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr><w:r><w:t>cd</w:t></w:r></w:p><w:p/>");
    // Tried before the valid call on the same document, so the refusal must also leave the two
    // paragraphs fit to be joined.
    EXPECT_FALSE(merge_paragraphs(document, body_at({ 1 }), body_at({ 0 }))) << "wrong order is refused";
    EXPECT_TRUE(merge_paragraphs(document, body_at({ 0 }), body_at({ 1 })));
    std::string xml = paragraph_xml(document, 0);
    // The first paragraph's alignment wins and the second's is dropped. Only the section break is
    // carried over, since losing it would merge two sections.
    EXPECT_NE(xml.find("center"), std::string::npos);
    EXPECT_EQ(xml.find("right"), std::string::npos);
    EXPECT_NE(xml.find("w:sectPr"), std::string::npos);
}

TEST(DeleteEdit, RangesThroughTheRangeApplier)
{
    struct Case {
        char const* name;
        std::string body;
        Cursor first;
        // May lie before first, as in a selection made backward; the result must be the same.
        Cursor second;
        // A plain function pointer is enough because the lambdas capture nothing, and each call
        // builds a fresh payload.
        EditOp::Payload (*payload)();
        std::string texts;
        std::optional<EditTarget> target;
    };
    std::string const six = "<w:p><w:r><w:t>abc</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>def</w:t></w:r></w:p>";
    std::string const three = "<w:p><w:r><w:t>abc</w:t></w:r></w:p><w:p><w:r><w:t>def</w:t></w:r></w:p><w:p><w:r><w:t>ghi</w:t></w:r></w:p>";
    auto typing = [] { return EditOp::Payload(edit::InsertText { "X" }); };
    auto deleting = [] { return EditOp::Payload(edit::DeleteForward {}); };
    auto backspace = [] { return EditOp::Payload(edit::DeleteBackward {}); };
    // Typing X over offsets 2 to 4 of abcdef leaves the caret at 2 + 1 = 3. A deletion leaves it
    // after the character before the range; a range from 0 has no such character, so the caret is
    // the unflagged offset 0. Over three paragraphs, a from the first and i from the last are
    // joined around X. A range that reaches into a cell removes nothing, and X goes in at its
    // first end.
    Case const cases[] = {
        { "type over", six, body_at({ 0 }, 2), body_at({ 0 }, 4), typing, "abXef", EditTarget::caret(body_at({ 0 }, 3)) },
        { "type over backward", six, body_at({ 0 }, 4), body_at({ 0 }, 2), typing, "abXef", EditTarget::caret(body_at({ 0 }, 3)) },
        { "delete", six, body_at({ 0 }, 2), body_at({ 0 }, 4), deleting, "abef", EditTarget::caret(body_at({ 0 }, 1, true)) },
        { "delete from 1", six, body_at({ 0 }, 1), body_at({ 0 }, 4), deleting, "aef", EditTarget::caret(body_at({ 0 }, 0, true)) },
        { "delete from 0", six, body_at({ 0 }, 0), body_at({ 0 }, 4), backspace, "ef", EditTarget::caret(body_at({ 0 }, 0)) },
        { "three paragraphs", three, body_at({ 0 }, 1), body_at({ 2 }, 2), typing, "aXi", EditTarget::caret(body_at({ 0 }, 2)) },
        { "to a paragraph's end", three, body_at({ 0 }, 1), body_at({ 1 }, 2, true), deleting, "a/ghi", EditTarget::caret(body_at({ 0 }, 0, true)) },
        { "into a cell is not removed", "<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
            body_at({ 0 }, 1), body_at({ 1, 2, 0, 0 }, 1), typing, "aXb/t", EditTarget::caret(body_at({ 0 }, 2)) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(c.body);
        auto target = over_range(document, c.payload(), c.first, c.second);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(body_texts(document), c.texts);
        expect_clean(document);
    }
}

TEST(DeleteEdit, StyledTextTakesTheFirstRemovedRunsFormatting)
{
    auto document = make_document("<w:p><w:r><w:t>abc</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>def</w:t></w:r></w:p>");
    // Offsets 3 to 5 cover d and e. Text typed at a caret here would follow c, the character
    // before it, but styled text put over a range follows the bold d, and it stays in a run apart
    // from f.
    over_range(document, edit::InsertStyledText { std::nullopt, "X" }, body_at({ 0 }, 3), body_at({ 0 }, 5));
    EXPECT_EQ(paragraph_xml(document, 0), "<w:p><w:r><w:t>abc</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>X</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>f</w:t></w:r></w:p>");
}

TEST(DeleteEdit, RemovedReferencesTakeTheirNotes)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>c</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
                                  "<w:p><w:r><w:t>d</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r></w:p><w:p><w:r><w:t>ef</w:t></w:r></w:p>");
    set_notes(document,
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"1\"><w:p><w:r><w:t>one</w:t></w:r></w:p></w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t></w:r></w:p></w:footnote>");
    document.set_part_present(docx::PartKind::Footnotes);
    // The range takes b and the whole second paragraph with the reference to note 1, then joins
    // what is left of the first paragraph to the third.
    over_range(document, edit::DeleteForward {}, body_at({ 0 }, 1), body_at({ 2 }, 0));
    EXPECT_EQ(body_texts(document), "ad1/ef") << "footnote 1 went, 2 became 1";
    EXPECT_EQ(elements_text(document.footnotes.children), "two");
    // The id in the body has to change together with the note's own, or the reference would name a
    // note that no longer has that id.
    EXPECT_NE(body_xml(document).find("w:footnoteReference w:id=\"1\""), std::string::npos);
}

TEST(Cut, OneCutPerParagraph)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r><w:hyperlink r:id=\"x\"><w:r><w:t>cd</w:t></w:r></w:hyperlink><w:commentRangeStart w:id=\"0\"/>"
                                  "<w:r><w:t>ef</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:t>g</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>");
    auto& children = paragraph_at(body_at({ 0 }), document)->children;
    // Offsets count on through the hyperlink: a is 0, c is 2, e is 4 and g is 6. The end is not
    // included, so 1 to 5 takes b, c, d and e, out of two runs and the link between them.
    auto removed = remove_span(children, 1, 5);
    EXPECT_EQ(elements_text(children), "afg");
    EXPECT_EQ(elements_text(removed), "bcde");
    EXPECT_NE(xml_of(document.document.body.children[0]).find("commentRangeStart"), std::string::npos) << "marks stay";
    // In afg the g is at offset 2. It was the only text between the two proofing marks, so both go
    // with it, while the comment mark above stayed.
    removed = remove_character(children, 2);
    EXPECT_EQ(elements_text(children), "af");
    EXPECT_EQ(xml_of(document.document.body.children[0]).find("proofErr"), std::string::npos) << "a pair around nothing goes";
}
