/*
 * Checks how edit requests reach a document and how they can be taken back. Requests go in through
 * the editor's queue and a drain, or straight through apply_locked, and the tests then look at the
 * model, the caret, the history or the layout's edit summary. Undo and redo are mostly checked on
 * saved bytes, so they have to give back the same file and not just the same text. The expected
 * texts, paths and history positions depend on the small bodies the tests build, so a changed body
 * needs new numbers.
 */
#include "document/Editor.h"

#include "CursorFixture.h"
#include "EditFixture.h"
#include "cursor/ElementText.h"
#include "support/CleanSave.h"

#include <gtest/gtest.h>
#include "docx/elements/comments/Comment.h"

namespace quarvel::document {

using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
using cursor::test::body_at;
using cursor::test::make_document;
namespace edit = cursor::edit;

namespace {

// A failed save is recorded with EXPECT because gtest's ASSERT only works in functions that return
// void. The test then goes on with an empty string, and the error text after << is evaluated only
// when the check fails.
std::string saved(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    EXPECT_FALSE(bytes.is_error()) << bytes.error().chain();
    return bytes.is_error() ? std::string() : bytes.release_value();
}

DocumentHandle document_with(std::string_view body)
{
    return DocumentHandle::make(OpenDocument::from_docx("/cases/edit.docx", make_document(body)));
}

// Joins the text of the body's blocks with nothing between paragraphs or cells, so "title" before
// a cell "one" reads "titleone". A line break counts as "\n", a note reference as its number and a
// comment reference as "|".
std::string body_text(OpenDocument const& document)
{
    return cursor::elements_text(document.docx.document.body.children);
}

// Sets the request's third argument, which typed() leaves at its default. The edit takes the
// position given here, whatever document.cursor holds, and leaves no edit summary for the layout.
EditRequest at(cursor::Cursor caret, EditOp op)
{
    return EditRequest(EditTarget::caret(std::move(caret)), std::move(op), true);
}

// An edit typed at the caret, as the frame applies a queued one.
ApplyOutcome typed(Editor& editor, OpenDocument& document, cursor::Cursor caret, EditOp op)
{
    // The request itself carries an empty cursor, which stands for the document's own caret, so
    // the caret has to be set before the edit is applied.
    document.cursor = std::move(caret);
    return apply_locked(editor, document, EditRequest(EditTarget::caret({}), std::move(op)));
}

}

TEST(Editor, ARequestLandsInTheDocumentItWasQueuedFor)
{
    auto a = document_with("<w:p><w:r><w:t>alpha</w:t></w:r></w:p>");
    auto b = document_with("<w:p><w:r><w:t>beta</w:t></w:r></w:p>");
    a.write()->cursor = body_at({ 0 }, 2);
    Editor editor;
    // The handle ties the request to A, so it doesn't matter that B is the last document touched
    // when the drain runs.
    editor.queue_operation(a, EditOp(edit::InsertFootnote {}));
    // B is edited before the frame drains the queue.
    b.write()->cursor = body_at({ 0 }, 1);
    editor.drain();
    EXPECT_EQ(editor.queued(), 0u);
    EXPECT_EQ(a.read()->docx.footnotes.children.size(), 3u);
    // The reference went in at offset 2 of "alpha", A's own caret; B's caret at 1 would have given
    // "a1lpha".
    EXPECT_EQ(body_text(*a.read()), "al1pha");
    EXPECT_FALSE(b.read()->history);
    EXPECT_EQ(body_text(*b.read()), "beta");
}

TEST(Editor, AQueuedCaretRequestTakesTheCaretOfTheFrameThatAppliesIt)
{
    auto handle = document_with("<w:p><w:r><w:t>abcdef</w:t></w:r></w:p>");
    Editor editor;
    handle.write()->cursor = body_at({ 0 }, 1);
    editor.queue_operation(handle, EditOp(edit::InsertLineBreak {}));
    // Moved after the request was queued: the break goes in at 4, and with the caret of queueing
    // time the text would be "a\nbcdef". The caret ends behind the break, at 5.
    handle.write()->cursor = body_at({ 0 }, 4);
    editor.drain();
    EXPECT_EQ(body_text(*handle.read()), "abcd\nef");
    EXPECT_EQ(handle.read()->cursor, body_at({ 0 }, 5));
}

// With text selected above a table and the caret in one of its rows (a right-click there moves
// the caret and leaves the selection), deleting the row or the table, opening the header, the
// link and comment commands and a note's reference take the caret's place and leave the selected
// text as it was.
TEST(Editor, TableAndHeaderCommandsActAtTheCaretNotOverTheSelection)
{
    std::string const body = "<w:p><w:r><w:t>title</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                             "<w:tr><w:tc><w:p><w:r><w:t>one</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                             "<w:p><w:r><w:t>after</w:t></w:r></w:p>";
    struct Case {
        char const* name;
        EditOp::Payload op;
        char const* text;
    };
    // Not const, because the loop moves each op out of it. A command that worked on the selection
    // would show up as a changed "title"; the note cases also show where the reference went, after
    // the "t" of "two".
    Case cases[] = {
        { "Delete Row", edit::DeleteTableRow {}, "titleoneafter" },
        { "Delete Table", edit::DeleteTable {}, "titleafter" },
        { "Header", edit::EditHeader {}, "titleonetwoafter" },
        { "Remove Hyperlink", edit::RemoveHyperlink {}, "titleonetwoafter" },
        { "Edit Hyperlink", edit::EditHyperlink { "link", "https://example.com/" }, "titleonetwoafter" },
        { "Delete Comment", edit::DeleteComment {}, "titleonetwoafter" },
        { "Footnote", edit::InsertFootnote {}, "titleonet1woafter" },
        { "Endnote", edit::InsertEndnote {}, "titleonet1woafter" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = document_with(body);
        {
            auto document = handle.write();
            document->selection.primary = body_at({ 0 }, 0);
            // The last argument puts the position after the character at that offset, so 0 to 4
            // takes in all five letters of "title".
            document->selection.secondary = body_at({ 0 }, 4, true);
            document->selection.active = true;
            // Steps down by child index: block 1 is the table, its child 3 the second row (tblPr
            // is 0, tblGrid 1, the first row 2), then cell 0 and paragraph 0. Offset 1 lies
            // between "t" and "w".
            document->cursor = body_at({ 1, 3, 0, 0 }, 1);
        }
        Editor editor;
        editor.queue_operation(handle, EditOp(std::move(c.op)));
        editor.drain();
        EXPECT_EQ(body_text(*handle.read()), c.text);
    }
}

// A refusal has to come before the history is made and before the model is touched. One edit
// changes only a paragraph and the other would also add a note, so both kinds of change are
// covered.
TEST(Editor, ReadOnlyDocumentsRecordNothing)
{
    auto handle = document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Editor editor;
    std::string const before = saved(handle.read()->docx);
    handle.write()->read_only = true;
    EXPECT_EQ(apply_locked(editor, *handle.write(), at(body_at({ 0 }, 1), EditOp(edit::InsertText { "x" }))), ApplyOutcome::ReadOnly);
    EXPECT_EQ(apply_locked(editor, *handle.write(), at(body_at({ 0 }, 1), EditOp(edit::InsertFootnote {}))), ApplyOutcome::ReadOnly);
    EXPECT_FALSE(handle.read()->history);
    EXPECT_EQ(saved(handle.read()->docx), before);
}

// The history position counts the entries in force: three edits give 3, two undos bring it to 1,
// and it stays at 0 when an undo finds nothing left.
TEST(Editor, UndoAndRedoReplayFromTheBase)
{
    auto handle = document_with("<w:p><w:r><w:t>abcdef</w:t></w:r></w:p><w:p><w:r><w:t>ghi</w:t></w:r></w:p>");
    Editor editor;
    editor.identity.last_name = "Doe";
    auto& document = *handle.write();
    std::string const base = saved(document.docx);

    // Undo on a document never edited makes the history and restores nothing.
    document.cursor = body_at({ 1 }, 1);
    undo(document);
    ASSERT_TRUE(document.history);
    EXPECT_EQ(document.history->position(), 0u);
    EXPECT_EQ(document.cursor, body_at({ 1 }, 1));

    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 0 }, 2), EditOp(edit::InsertFootnote {}))), ApplyOutcome::Applied);
    std::string const one = saved(document.docx);
    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 1 }, 3), EditOp(edit::InsertComment {}))), ApplyOutcome::Applied);
    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 0 }, 5), EditOp(edit::InsertLineBreak {}))), ApplyOutcome::Applied);
    std::string const three = saved(document.docx);
    auto const latest = document.cursor;
    EXPECT_EQ(document.history->position(), 3u);

    undo(document);
    undo(document);
    EXPECT_EQ(saved(document.docx), one);
    // The caret goes back to where the undone edit was made.
    EXPECT_EQ(document.cursor, body_at({ 1 }, 3));
    redo(document);
    redo(document);
    EXPECT_EQ(saved(document.docx), three);
    EXPECT_EQ(document.cursor, latest);

    // Redo at the end rebuilds the same model and puts back the latest selection.
    document.cursor = body_at({ 0 }, 0);
    redo(document);
    EXPECT_EQ(saved(document.docx), three);
    EXPECT_EQ(document.cursor, latest);

    undo(document);
    undo(document);
    undo(document);
    EXPECT_EQ(saved(document.docx), base);
    undo(document);
    EXPECT_EQ(document.history->position(), 0u);

    // An edit after undo drops the undone entries.
    redo(document);
    // Only the footnote is back in force, so this endnote becomes the second entry, and the
    // comment and the line break are dropped from the history: 1 + 1 = 2 entries.
    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 1 }, 0), EditOp(edit::InsertEndnote {}))), ApplyOutcome::Applied);
    EXPECT_EQ(document.history->entries().size(), 2u);
    std::string const branched = saved(document.docx);
    redo(document);
    EXPECT_EQ(saved(document.docx), branched);
    auto report = quarvel::test::check_clean_save(document.docx, base);
    EXPECT_TRUE(report.clean()) << report.to_string();
}

// A redo applies the step's edits again to the model shown, as they first went in: typing
// that went on comes back as one step, and an edit that fails half way through its redo
// leaves the model the replay from the base gives, not half of it.
TEST(Editor, ARedoAppliesTheStepsEditsAgainAndFallsBackToTheReplayWhenOneFails)
{
    // The file name holds the word redo-bomb, the same one as in the fault set further down.
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/redo-bomb.docx", make_document("<w:p><w:r><w:t>abcdef</w:t></w:r></w:p><w:p><w:r><w:t>ghi</w:t></w:r></w:p>")));
    Editor editor;
    auto& document = *handle.write();
    // Holds one save for each undo step, with the unedited model at index 0, so states[n] is what
    // the document must be after n steps.
    std::vector<std::string> states { saved(document.docx) };
    std::vector<cursor::Cursor> carets;
    ASSERT_EQ(typed(editor, document, body_at({ 0 }, 2), EditOp(edit::InsertFootnote {})), ApplyOutcome::Applied);
    states.push_back(saved(document.docx));
    // Three keys typed without a pause: one step.
    auto const now = rendering::monotonic_now();
    // Set once for all three keys. Each key leaves the caret behind itself, and moving it by hand
    // between keys would start a new step.
    document.cursor = body_at({ 1 }, 1);
    for (char const* key : { "x", "y", "z" })
        ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::InsertText { key })), EditSource::Typing, now), ApplyOutcome::Applied);
    // Entries and steps differ: the footnote and three keys are four entries but two undo steps.
    ASSERT_EQ(document.history->entries().size(), 4u);
    states.push_back(saved(document.docx));
    ASSERT_EQ(typed(editor, document, body_at({ 1 }, 0), EditOp(edit::SplitParagraph {})), ApplyOutcome::Applied);
    states.push_back(saved(document.docx));
    auto const latest = document.cursor;

    for (bool failing : { false, true }) {
        SCOPED_TRACE(failing ? "failing" : "applied");
        for (size_t step = states.size() - 1; step > 0; --step) {
            undo(document);
            ASSERT_EQ(saved(document.docx), states[step - 1]);
        }
        // Set after the undos and cleared after the redos, so that only the redos meet the fault.
        if (failing)
            ::setenv("QUARVEL_INJECT_FAULT", "edit=redo-bomb", 1);
        for (size_t step = 1; step < states.size(); ++step) {
            redo(document);
            // EXPECT lets the loop run on to unsetenv. An ASSERT would return from the test here
            // and leave the fault set for the tests that follow in the same process.
            EXPECT_EQ(saved(document.docx), states[step]) << step;
        }
        ::unsetenv("QUARVEL_INJECT_FAULT");
        EXPECT_EQ(document.history->position(), 5u);
        EXPECT_EQ(document.cursor, latest);
    }
    // The step of typing went back in whole: one undo takes it out again.
    undo(document);
    // The first undo took out the split, 5 to 4, and this one all three keys, 4 to 1.
    undo(document);
    EXPECT_EQ(saved(document.docx), states[1]);
    EXPECT_EQ(document.history->position(), 1u);
}

TEST(Editor, ACommentReplaysWithTheDateAndAuthorItWasMadeWith)
{
    auto handle = document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Editor editor;
    editor.identity.last_name = "Doe";
    editor.identity.first_name = "Jane";
    auto& document = *handle.write();
    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 0 }, 1), EditOp(edit::InsertComment {}))), ApplyOutcome::Applied);
    // The date was chosen while the edit ran, so the entry keeps it as its one decision. A replay
    // that read the clock again could give another date and other bytes.
    auto const& decisions = document.history->entries()[0].decisions;
    ASSERT_EQ(decisions.size(), 1u);
    // Copied out, so the check after the redo compares with the value first recorded. std::get
    // throws if the decision is of another kind.
    std::string const date = std::get<cursor::DecisionTape::CommentDate>(decisions[0]).date;
    std::string const live = saved(document.docx);
    // Two failed saves would both be empty and compare equal; this rules that out.
    EXPECT_NE(live.size(), 0u);

    // The identity changes after the edit; the replay keeps the author of the moment.
    editor.identity.last_name = "Roe";
    undo(document);
    redo(document);
    EXPECT_EQ(saved(document.docx), live);
    ASSERT_EQ(document.docx.comments.children.size(), 1u);
    auto const* comment = document.docx.comments.children[0].as<docx::Comment>();
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->date(), date);
    EXPECT_EQ(comment->author(), "Doe, Jane");
}

TEST(Editor, UnsavedChangesFollowTheHistoryPosition)
{
    auto handle = document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Editor editor;
    auto& document = *handle.write();
    EXPECT_FALSE(document.has_unsaved_changes());
    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 0 }, 1), EditOp(edit::InsertLineBreak {}))), ApplyOutcome::Applied);
    EXPECT_TRUE(document.has_unsaved_changes());
    // The save is tied to position 1. Undo goes to 0 and away from it, redo comes back to 1 and
    // the document counts as saved again.
    document.history->mark_saved();
    EXPECT_FALSE(document.has_unsaved_changes());
    undo(document);
    EXPECT_TRUE(document.has_unsaved_changes());
    redo(document);
    EXPECT_FALSE(document.has_unsaved_changes());

    // The saved state is cut away by an edit after undo: it can never be reached again.
    undo(document);
    // This brings the position back to 1, the number it had at the save, but with the break at
    // offset 2 instead of 1. Comparing positions alone would call the document saved.
    ASSERT_EQ(apply_locked(editor, document, at(body_at({ 0 }, 2), EditOp(edit::InsertLineBreak {}))), ApplyOutcome::Applied);
    EXPECT_TRUE(document.has_unsaved_changes());
    undo(document);
    EXPECT_TRUE(document.has_unsaved_changes());
}

// Backspace and Delete where there is nothing to take leave no undo step and no change to
// save; where there is, they make one.
TEST(Editor, ADeleteWithNothingToTakeChangesNothing)
{
    std::string const table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    struct Case {
        char const* name;
        std::string body;
        cursor::Cursor caret;
        bool backward;
        bool changes;
    };
    // With true as its last argument body_at gives the place after the character, so 2 is the end
    // of "abc" and 1 the end of "ab". In the first case the table is block 0, which puts the
    // paragraph at 1.
    Case const cases[] = {
        { "Backspace at the start of a paragraph after a table", table + "<w:p><w:r><w:t>after</w:t></w:r></w:p>", body_at({ 1 }, 0), true, false },
        { "Backspace at the start of the document", "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", body_at({ 0 }, 0), true, false },
        { "Delete at the end of the last paragraph", "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", body_at({ 0 }, 2, true), false, false },
        { "Backspace after a character", "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", body_at({ 0 }, 1), true, true },
        { "Delete joining two paragraphs", "<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>cd</w:t></w:r></w:p>", body_at({ 0 }, 1, true), false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = document_with(c.body);
        Editor editor;
        auto& document = *handle.write();
        // Compares XML, not text: joining "ab" and "cd" changes the paragraphs while the text
        // reads "abcd" before and after.
        auto const before = cursor::test::body_xml(document.docx);
        auto op = c.backward ? EditOp(edit::DeleteBackward {}) : EditOp(edit::DeleteForward {});
        // Applied tells that the request was accepted, not that the model changed, so callers
        // can't take it as a sign of something to save.
        ASSERT_EQ(apply_locked(editor, document, at(c.caret, std::move(op))), ApplyOutcome::Applied);
        EXPECT_EQ(cursor::test::body_xml(document.docx) != before, c.changes);
        EXPECT_EQ(document.has_unsaved_changes(), c.changes);
        EXPECT_EQ(document.change_count() > 0, c.changes);
    }
}

// Edits refused whole leave no undo step and no change to save: Delete or Backspace over a
// range from a paragraph into a table cell, a section break in a cell. A Delete over a range
// within one story level, and a section break in a body paragraph, make one.
TEST(Editor, ARefusedEditChangesNothing)
{
    std::string const body = "<w:p><w:r><w:t>title</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>";
    cursor::Cursor in_cell = body_at({ 1, 2, 0, 0 }, 2);
    struct Case {
        char const* name;
        EditRequest request;
        bool changes;
    };
    // A range from a body paragraph into a cell is refused in whichever order its ends are given.
    // The fourth case spans the whole table but starts and ends in body paragraphs, so it goes
    // through.
    Case cases[] = {
        { "Delete from the title into the cell", EditRequest(EditTarget::range(body_at({ 0 }, 1), in_cell), EditOp(edit::DeleteForward {})), false },
        { "Backspace from the cell back into the title", EditRequest(EditTarget::range(in_cell, body_at({ 0 }, 1)), EditOp(edit::DeleteBackward {})), false },
        { "a section break in the cell", at(in_cell, EditOp(edit::InsertSectionBreak {})), false },
        { "Delete from the title to the paragraph after the table", EditRequest(EditTarget::range(body_at({ 0 }, 1), body_at({ 2 }, 2)), EditOp(edit::DeleteForward {})), true },
        { "a section break in the title", at(body_at({ 0 }, 2), EditOp(edit::InsertSectionBreak {})), true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = document_with(body);
        Editor editor;
        auto& document = *handle.write();
        auto const before = cursor::test::body_xml(document.docx);
        ASSERT_EQ(apply_locked(editor, document, std::move(c.request)), ApplyOutcome::Applied);
        EXPECT_EQ(cursor::test::body_xml(document.docx) != before, c.changes);
        EXPECT_EQ(document.has_unsaved_changes(), c.changes);
        EXPECT_EQ(document.change_count() > 0, c.changes);
    }
}

TEST(Editor, ACommentOverARangeMarksTheWholeRange)
{
    auto handle = document_with("<w:p><w:r><w:t>abcdef</w:t></w:r></w:p>");
    Editor editor;
    auto& document = *handle.write();
    // The range is given backwards, from 4 to 2. The marks must still come out as start, then end,
    // around "cd".
    auto request = EditRequest(EditTarget::range(body_at({ 0 }, 4), body_at({ 0 }, 2)), EditOp(edit::InsertComment {}));
    ASSERT_EQ(apply_locked(editor, document, std::move(request)), ApplyOutcome::Applied);
    // Range marks take no position; the reference after the range does.
    EXPECT_EQ(body_text(document), "abcd|ef");
    auto const& runs = document.docx.document.body.children[0].as<docx::P>()->children;
    std::vector<docx::Kind> marks;
    for (auto const& element : runs) {
        if (element.is(docx::Kind::CommentRangeStart) || element.is(docx::Kind::CommentRangeEnd))
            marks.push_back(element.kind());
    }
    EXPECT_EQ(marks, (std::vector<docx::Kind> { docx::Kind::CommentRangeStart, docx::Kind::CommentRangeEnd }));
    // Walks the same children again with a flag that the start mark turns on and the end mark off.
    // The reference sits behind the end mark, so it adds nothing to this text.
    std::string text_between;
    bool inside = false;
    for (auto const& element : runs) {
        if (element.is(docx::Kind::CommentRangeStart))
            inside = true;
        else if (element.is(docx::Kind::CommentRangeEnd))
            inside = false;
        else if (inside)
            text_between += cursor::element_text(element);
    }
    EXPECT_EQ(text_between, "cd");
    EXPECT_EQ(document.cursor.container.kind, cursor::StoryKind::Comment);
}

TEST(EditSummary, EditsTellTheLayoutWhichBlocksChanged)
{
    auto handle = document_with(
        "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>");
    Editor editor;
    auto& document = *handle.write();
    // The edit summary is a field of the layout, so there has to be a layout before an edit can
    // report its blocks.
    document.layout.emplace();

    ASSERT_EQ(typed(editor, document, body_at({ 1 }, 1), EditOp(edit::InsertLineBreak {})), ApplyOutcome::Applied);
    ASSERT_TRUE(document.layout->edit_summary);
    auto body_block = [](uint64_t index) { return rendering::BlockLocation { rendering::StoryKind::Body, "", 0, index }; };
    EXPECT_EQ(document.layout->edit_summary->changed, (std::vector { body_block(1) }));
    EXPECT_TRUE(document.layout->edit_summary->inserted.empty());
    EXPECT_TRUE(document.layout->edit_summary->removed.empty());

    // The layout takes each summary before the next edit (edits before one update join).
    document.layout->edit_summary.reset();
    // A new footnote: its reference's block changed, the note's story inserted.
    ASSERT_EQ(typed(editor, document, body_at({ 2 }, 2), EditOp(edit::InsertFootnote {})), ApplyOutcome::Applied);
    ASSERT_TRUE(document.layout->edit_summary);
    EXPECT_EQ(document.layout->edit_summary->changed, (std::vector { body_block(2) }));
    ASSERT_EQ(document.layout->edit_summary->inserted.size(), 1u);
    EXPECT_EQ(document.layout->edit_summary->inserted[0].story, rendering::StoryKind::Footnote);
    EXPECT_EQ(document.layout->edit_summary->inserted[0].story_id, "1");
    // Inserting a footnote moves the caret into the note, and the next edit starts from there.
    auto const note = document.cursor;
    EXPECT_EQ(note.container.kind, cursor::StoryKind::Footnote);

    // Typing in the note: the body block that holds its reference.
    document.layout->edit_summary.reset();
    ASSERT_EQ(typed(editor, document, note, EditOp(edit::InsertLineBreak {})), ApplyOutcome::Applied);
    EXPECT_EQ(document.layout->edit_summary->changed, (std::vector { body_block(2) }));
    EXPECT_TRUE(document.layout->edit_summary->inserted.empty());

    // An explicit position relays out everything.
    auto request = at(body_at({ 0 }, 1), EditOp(edit::InsertLineBreak {}));
    document.layout->edit_summary.reset();
    ASSERT_EQ(apply_locked(editor, document, std::move(request)), ApplyOutcome::Applied);
    EXPECT_FALSE(document.layout->edit_summary);
}


namespace {

// One character typed at the caret at `now`, as the frame applies queued typing.
void type_at(Editor& editor, OpenDocument& document, std::string text, rendering::MonotonicTime now)
{
    // Time comes in as an argument, so tests set the gap between keys without waiting. A failing
    // ASSERT returns only from this helper, and the test that called it goes on.
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::InsertText { std::move(text) })), EditSource::Typing, now), ApplyOutcome::Applied);
}

}

TEST(Editor, TypingInOnePlaceIsOneUndoStepUntilTheCaretMovesAnotherEditComesOrTypingPauses)
{
    using namespace std::chrono_literals;
    auto handle = document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Editor editor;
    auto& document = *handle.write();
    auto t = rendering::monotonic_now();
    document.cursor = body_at({ 0 }, 3);
    for (char c : std::string("def"))
        type_at(editor, document, std::string(1, c), t += 100ms);
    EXPECT_EQ(body_text(document), "abcdef");
    // The caret moves: a new step.
    document.cursor = body_at({ 0 }, 0);
    // The gap is still 100ms; only the moved caret parts this key from the one before.
    type_at(editor, document, "x", t += 100ms);
    type_at(editor, document, "y", t += 100ms);
    // Another kind of edit, then typing again: two more steps.
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::InsertLineBreak {}))), ApplyOutcome::Applied);
    type_at(editor, document, "z", t += 100ms);
    // A pause: a new step.
    type_at(editor, document, "w", t += History::typing_pause + 1ms);
    type_at(editor, document, "v", t += 100ms);
    EXPECT_EQ(body_text(document), "xy\nzwvabcdef");

    std::vector<std::string> undone;
    // Nine entries make five steps: "def", "xy", the break, "z" and "wv". The last one made is
    // undone first.
    for (int step = 0; step < 5; ++step) {
        undo(document);
        undone.push_back(body_text(document));
    }
    EXPECT_EQ(undone, (std::vector<std::string> { "xy\nzabcdef", "xy\nabcdef", "xyabcdef", "abcdef", "abc" }));
    // Redo takes the same steps forward.
    redo(document);
    EXPECT_EQ(body_text(document), "abcdef");
    redo(document);
    EXPECT_EQ(body_text(document), "xyabcdef");
    // Counts entries, not steps: the two redone steps hold three keys and two.
    EXPECT_EQ(document.history->position(), 5u);
}

TEST(Editor, TypingAfterASaveOrAnUndoStartsANewStep)
{
    using namespace std::chrono_literals;
    auto handle = document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    Editor editor;
    auto& document = *handle.write();
    auto t = rendering::monotonic_now();
    document.cursor = body_at({ 0 }, 3);
    type_at(editor, document, "d", t += 100ms);
    // The save ends the open step. If "e" joined "d", one undo would pass the saved state and go
    // back to "abc".
    document.history->mark_saved();
    type_at(editor, document, "e", t += 100ms);
    undo(document);
    EXPECT_EQ(body_text(document), "abcd");
    EXPECT_FALSE(document.has_unsaved_changes());
    type_at(editor, document, "f", t += 100ms);
    type_at(editor, document, "g", t += 100ms);
    // One undo takes out both "f" and "g": they share a step with each other, but not with the "d"
    // typed before the undo.
    undo(document);
    EXPECT_EQ(body_text(document), "abcd");
}

}
