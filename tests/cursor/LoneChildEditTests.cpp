/*
 * Runs the same edits on two forms of one document, the first with its single-child lists held in
 * place and the second with those lists turned into pieces, and expects identical body markup from
 * both. A shared walk over the content lists builds the second form and also counts the lists in
 * place, so the storage is checked before the edits as well as after them. A further test edits a
 * clone and compares the original's markup from before and after.
 */
#include "EditFixture.h"

#include "cursor/StoryWalk.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// Calls `visit` with every child list of the stories' content.
void for_each_content_list(docx::Docx& document, std::function<void(docx::ElementList&)> const& visit)
{
    // A story's own top-level list hangs from no visited element, so it needs this separate pass.
    // A body with one paragraph of one run of one text therefore counts 3: the body's list, the
    // paragraph's and the run's.
    for_each_story_list(document, visit);
    for_each_element(document, [&](docx::Element& element) {
        // An element without a child list gives null here. The kind test keeps lists that don't
        // hold content out of both the count and the conversion, so the two agree on which lists
        // matter.
        if (auto* children = element.children_mut(); children && holds_content(element.kind()))
            visit(*children);
    });
}

size_t lists_in_place(docx::Docx& document)
{
    size_t count = 0;
    for_each_content_list(document, [&](docx::ElementList& list) { count += list.in_place() ? 1 : 0; });
    return count;
}

// The same document with every list of one held in a piece of its own.
docx::Docx in_pieces(std::string_view body)
{
    auto document = make_document(body);
    for_each_content_list(document, [](docx::ElementList& list) {
        // The false argument asks for a copy that is not held in place. Lists already in pieces
        // are left as they are, and the child stays equal, so only the storage differs between the
        // two documents.
        if (list.in_place())
            list = docx::ElementList::copy_of(list, false);
    });
    return document;
}

struct Step {
    // A plain function pointer, so the payload lambdas must capture nothing. Each call builds a
    // new payload, which lets one step be applied to both documents.
    EditOp::Payload (*payload)();
    // Refers to the document as the earlier steps of the same case left it, not to the starting
    // body.
    Cursor first;
    // A range's other end; a caret when absent.
    std::optional<Cursor> second {};
};

void apply(docx::Docx& document, Step const& step)
{
    // A refused edit is recorded as a failure but does not stop the case, so the markup comparison
    // still runs and shows what came out.
    if (step.second)
        EXPECT_TRUE(over_range(document, step.payload(), step.first, *step.second));
    else
        EXPECT_TRUE(at_caret(document, step.payload(), step.first));
}

docx::Element bold_properties()
{
    return docx::parse_fixed_element("<w:rPr><w:b/></w:rPr>");
}

}

// A document as read holds its paragraphs of one run and its runs of one text in place. Edits
// that grow those lists past their one child, shrink them to none and grow them again, join
// them into others, move them and copy them give the document they give where every list
// is a piece of its own, and the one they should.
TEST(LoneChildEdit, ListsOfOneHeldInPlaceEditAsListsInPieces)
{
    std::string const one = "<w:p><w:r><w:t>xy</w:t></w:r></w:p>";
    std::string const two = "<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>cd</w:t></w:r></w:p>";
    std::string const three = two + "<w:p><w:r><w:t>ef</w:t></w:r></w:p>";
    std::string const linked = "<w:p><w:hyperlink w:anchor=\"a\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>";
    std::string const celled = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
    auto typing = [] { return EditOp::Payload(edit::InsertText { "ab" }); };
    auto typing_c = [] { return EditOp::Payload(edit::InsertText { "c" }); };
    auto typing_tab = [] { return EditOp::Payload(edit::InsertText { "\t" }); };
    // Three line ends inside "xy" at offset 1 make four paragraphs, "xone", "two", "three" and
    // "y", because the last line end leaves the tail in a paragraph of its own.
    auto typing_lines = [] { return EditOp::Payload(edit::InsertText { "one\ntwo\nthree\n" }); };
    auto typing_bold = [] { return EditOp::Payload(edit::InsertStyledText { bold_properties(), "B" }); };
    auto enter = [] { return EditOp::Payload(edit::SplitParagraph {}); };
    auto deleting = [] { return EditOp::Payload(edit::DeleteForward {}); };
    auto backspace = [] { return EditOp::Payload(edit::DeleteBackward {}); };
    auto bolding = [] { return EditOp::Payload(edit::ToggleRunProperties { bold_properties() }); };
    auto footnote = [] { return EditOp::Payload(edit::InsertFootnote {}); };
    auto unlinking = [] { return EditOp::Payload(edit::RemoveHyperlink {}); };
    auto pasting = [] { return EditOp::Payload(edit::PasteHtml { "", "<p>P1</p><p><i>P2</i></p>" }); };
    struct Case {
        char const* name;
        std::string body;
        std::vector<Step> steps;
        std::string written;
        // The lists of one left in place: those that grew are pieces, those made by a split
        // or a paste hold their one child in place.
        size_t in_place_after;
    };
    // The counts follow from the final shape and the path to it. Bold typed into "xy" leaves three
    // runs of one text plus the body's single paragraph, so 4; the paragraph's list now holds
    // three. Splitting and joining again gives 2, only the two runs, since the body's list grew to
    // two paragraphs and stays a piece though it is back to one. A true last argument to body_at
    // puts the caret after the character at that offset: backspace at 0 with it removes the "a".
    Case const cases[] = {
        { "typed into its text", one, { { typing, body_at({ 0 }, 1) } }, "<w:p><w:r><w:t>xaby</w:t></w:r></w:p>", 3 },
        { "a tab typed into its text", one, { { typing_tab, body_at({ 0 }, 1) } }, "<w:p><w:r><w:t>x</w:t><w:tab /><w:t>y</w:t></w:r></w:p>", 2 },
        { "bold typed into its run", one, { { typing_bold, body_at({ 0 }, 1) } },
            "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>B</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p>", 4 },
        { "bold typed, taken out and typed again", one,
            { { typing_bold, body_at({ 0 }, 1) }, { backspace, body_at({ 0 }, 2) }, { typing_c, body_at({ 0 }, 0, true) } },
            "<w:p><w:r><w:t>xc</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p>", 3 },
        { "its one character deleted, then typed again", "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
            { { backspace, body_at({ 0 }, 0, true) }, { typing, body_at({ 0 }, 0) } }, "<w:p><w:r><w:t>ab</w:t></w:r></w:p>", 2 },
        { "split by Enter", one, { { enter, body_at({ 0 }, 1) } }, "<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:r><w:t>y</w:t></w:r></w:p>", 4 },
        { "split, typed into and joined again", one,
            { { enter, body_at({ 0 }, 1) }, { typing_c, body_at({ 1 }, 0) }, { backspace, body_at({ 1 }, 0) } },
            "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:t>cy</w:t></w:r></w:p>", 2 },
        { "two joined", two, { { deleting, body_at({ 0 }, 1, true) } }, "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>", 2 },
        { "a range over three deleted", three, { { deleting, body_at({ 0 }, 1), body_at({ 2 }, 1) } }, "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>f</w:t></w:r></w:p>", 2 },
        { "part of its text made bold", one, { { bolding, body_at({ 0 }, 1), body_at({ 0 }, 2) } },
            "<w:p><w:pPr><w:rPr><w:b /><w:bCs /></w:rPr></w:pPr><w:r><w:t>x</w:t></w:r><w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>y</w:t></w:r></w:p>", 3 },
        { "lines pasted into it", one + "<w:p/>", { { typing_lines, body_at({ 0 }, 1) } },
            "<w:p><w:r><w:t>xone</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p><w:p><w:r><w:t>y</w:t></w:r></w:p><w:p></w:p>", 8 },
        { "paragraphs pasted into it", one, { { pasting, body_at({ 0 }, 1) } },
            "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:rPr /><w:t>P1</w:t></w:r></w:p><w:p><w:r><w:rPr><w:i /></w:rPr><w:t>P2</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p>", 2 },
        { "a footnote put after its text", one, { { footnote, body_at({ 0 }, 1, true) } },
            "<w:p><w:r><w:t>xy</w:t></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\" /></w:rPr><w:footnoteReference w:id=\"1\" /></w:r></w:p>", 5 },
        { "its link taken away", linked, { { unlinking, body_at({ 0 }, 2) } }, "<w:p><w:r><w:t>link</w:t></w:r></w:p>", 2 },
        { "typed into a cell's paragraph", celled, { { typing, body_at({ 0, 2, 0, 0 }, 1, true) } },
            "<w:tbl><w:tblPr /><w:tblGrid><w:gridCol w:w=\"2000\" /></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>tab</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p></w:p>", 4 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = make_document(c.body);
        auto pieces = in_pieces(c.body);
        // Both starting states are asserted first, because a case would prove nothing if the two
        // documents stored their lists alike. A failure here ends the whole test, so later cases
        // don't run.
        ASSERT_GE(lists_in_place(document), 2u);
        ASSERT_EQ(lists_in_place(pieces), 0u);
        // Both documents take each step in the same order, which keeps the cursors of later steps
        // valid for both.
        for (auto const& step : c.steps) {
            apply(document, step);
            apply(pieces, step);
        }
        EXPECT_EQ(body_xml(document), c.written);
        EXPECT_EQ(body_xml(pieces), c.written);
        expect_clean(document);
        // Counted on the first document only. Markup alone can't show a change in how a list is
        // stored, so this catches a list that needlessly became a piece.
        EXPECT_EQ(lists_in_place(document), c.in_place_after);
    }
}

// A copy of a document holds its lists of one in place too, and an edit of the copy leaves
// the original as it was.
TEST(LoneChildEdit, ACopyHoldsItsListsOfOneInPlaceApart)
{
    std::string const body = "<w:p><w:r><w:t>xy</w:t></w:r></w:p><w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>";
    auto original = make_document(body);
    size_t const held = lists_in_place(original);
    // The three are the first paragraph's list, its run's list and the second paragraph's list.
    // The body holds two paragraphs and the second run holds text, tab and text, so neither
    // counts.
    ASSERT_EQ(held, 3u);
    docx::Docx copy = original.clone();
    EXPECT_EQ(lists_in_place(copy), held);
    EXPECT_EQ(body_xml(copy), body_xml(original));
    // Taken before the copy is edited, so a child shared between the two would show up as a
    // difference below.
    std::string const before = body_xml(original);
    ASSERT_TRUE(at_caret(copy, edit::InsertStyledText { bold_properties(), "B" }, body_at({ 0 }, 1)));
    // The first edit made the paragraph "xBy", so offset 3 is its end and deleting forward joins
    // the next paragraph to it. Together the two edits grow both the copied paragraph's list and
    // shrink the body's.
    ASSERT_TRUE(at_caret(copy, edit::DeleteForward {}, body_at({ 0 }, 3, true)));
    EXPECT_EQ(body_xml(original), before);
    EXPECT_EQ(body_xml(copy), "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:rPr><w:b /></w:rPr><w:t>B</w:t></w:r><w:r><w:t>y</w:t></w:r><w:r><w:t>a</w:t><w:tab /><w:t>b</w:t></w:r></w:p>");
    expect_clean(copy);
}
