#include "KeyFixture.h"
#include "quarvel/application/CaretCommands.h"

#include "cursor/ElementText.h"
#include "document/Editor.h"

#include <gtest/gtest.h>

using namespace quarvel;
using app::CaretCommand;
using cursor::Cursor;
using cursor::Story;
using cursor::test::body_at;
using document::DocumentHandle;
using document::OpenDocument;

using app::test::laid_out_document;
using app::test::lay_out;

namespace {

Cursor footnote_at(uint64_t char_i, bool after = false)
{
    Cursor at = Cursor::start_of(Story::footnote(1));
    at.char_i = char_i;
    at.is_after_character = after;
    return at;
}

void place_caret(OpenDocument& document, Cursor at)
{
    document.cursor = at;
    document.selection = cursor::Selection { at, at };
}

// Steps of the table's commands for the document.
app::DocumentSteps steps_of(DocumentHandle const& handle, std::initializer_list<app::CommandId> ids)
{
    app::DocumentSteps steps;
    for (auto id : ids)
        steps.push_back({ .document = handle.weak(), .command = id });
    return steps;
}

void run(app::DocumentSteps& steps)
{
    document::Editor editor;
    platform::MemoryPasteboard pasteboard;
    (void)app::run_document_steps({ editor, steps, pasteboard, app::test::shown_in_its_pane });
}

std::string body_text(OpenDocument const& document)
{
    std::string text;
    for (auto const& element : document.docx.document.body.children)
        text += cursor::elements_text(element.as<docx::P>()->children) + "|";
    return text;
}

}

TEST(CaretCommands, MovesFollowLinesWordsAndBlocks)
{
    struct Case {
        char const* name;
        Cursor from;
        CaretCommand command;
        Cursor to;
    };
    Case const cases[] = {
        { "up onto a shorter line goes after its last glyph", body_at({ 1 }, 25), CaretCommand::LineUp, body_at({ 0 }, 9, true) },
        { "up keeps the glyph index", body_at({ 1 }, 4), CaretCommand::LineUp, body_at({ 0 }, 4) },
        { "up keeps the trailing flag", body_at({ 1 }, 3, true), CaretCommand::LineUp, body_at({ 0 }, 3, true) },
        { "up from the first line does nothing", body_at({ 0 }, 3), CaretCommand::LineUp, body_at({ 0 }, 3) },
        { "down onto the next paragraph", body_at({ 1 }, 5), CaretCommand::LineDown, body_at({ 2 }, 5) },
        { "down within a paragraph", body_at({ 2 }, 5), CaretCommand::LineDown, body_at({ 2 }, 35) },
        { "down from the last line does nothing", body_at({ 2 }, 35), CaretCommand::LineDown, body_at({ 2 }, 35) },
        { "down never leaves the footnote", footnote_at(2), CaretCommand::LineDown, footnote_at(2) },
        { "left steps back", body_at({ 1 }, 5), CaretCommand::Left, body_at({ 1 }, 4) },
        { "left from a paragraph start ends the one before", body_at({ 1 }, 0), CaretCommand::Left, body_at({ 0 }, 9, true) },
        { "right steps forward", body_at({ 1 }, 5), CaretCommand::Right, body_at({ 1 }, 6) },
        { "word left goes to the word start", body_at({ 1 }, 14), CaretCommand::WordLeft, body_at({ 1 }, 11) },
        { "word left at a line's first boundary steps into the line before", body_at({ 1 }, 0), CaretCommand::WordLeft, body_at({ 0 }, 9, true) },
        { "word right goes to the next word start", body_at({ 1 }, 2), CaretCommand::WordRight, body_at({ 1 }, 11) },
        { "next block start", body_at({ 1 }, 5), CaretCommand::NextBlockStart, body_at({ 2 }) },
        { "previous block start is the paragraph's own start", body_at({ 1 }, 5), CaretCommand::PreviousBlockStart, body_at({ 1 }) },
        { "previous block start from a start", body_at({ 1 }), CaretCommand::PreviousBlockStart, body_at({ 0 }) },
        { "no block before the first", body_at({ 0 }), CaretCommand::PreviousBlockStart, body_at({ 0 }) },
        { "line start", body_at({ 2 }, 35, true), CaretCommand::LineStart, body_at({ 2 }, 30) },
        { "line end", body_at({ 2 }, 3), CaretCommand::LineEnd, body_at({ 2 }, 29, true) },
        { "story end of the body", body_at({ 0 }, 2), CaretCommand::StoryEnd, body_at({ 2 }, 38, true) },
        { "story end of a footnote stays in it", footnote_at(1), CaretCommand::StoryEnd, footnote_at(5, true) },
        { "control home from a footnote goes to the body's start", footnote_at(3), CaretCommand::DocumentStart, Cursor {} },
        { "an unknown code moves left", body_at({ 1 }, 5), static_cast<CaretCommand>(200), body_at({ 1 }, 4) },
    };
    auto document = laid_out_document();
    for (auto const& c : cases) {
        Cursor const to = c.to;
        place_caret(document, c.from);
        app::run_caret_command(document, c.command);
        EXPECT_EQ(document.cursor, to) << c.name;
        EXPECT_EQ(document.selection, (cursor::Selection { to, to })) << c.name << ": the selection follows the caret";
    }
}

TEST(CaretCommands, LeftAndRightCollapseASelectionWithoutShift)
{
    auto document = laid_out_document();
    for (auto command : { CaretCommand::Left, CaretCommand::Right }) {
        document.selection = cursor::Selection { body_at({ 1 }, 20), body_at({ 1 }, 5), true, false, true };
        document.cursor = body_at({ 1 }, 5);
        app::run_caret_command(document, command);
        Cursor const end = command == CaretCommand::Left ? body_at({ 1 }, 5) : body_at({ 1 }, 20);
        EXPECT_EQ(document.cursor, end);
        EXPECT_EQ(document.selection, (cursor::Selection { end, end }));
    }

    // With Shift held Left extends the selection by one character; the anchor stays.
    place_caret(document, body_at({ 1 }, 13));
    document.selection.expanding = true;
    app::run_caret_command(document, CaretCommand::Left);
    EXPECT_EQ(document.cursor, body_at({ 1 }, 12));
    EXPECT_EQ(document.selection.primary, body_at({ 1 }, 13));
    EXPECT_EQ(document.selection.secondary, body_at({ 1 }, 12));
    EXPECT_TRUE(document.selection.active);
    app::run_caret_command(document, CaretCommand::Left);
    EXPECT_EQ(document.selection.primary, body_at({ 1 }, 13));
    EXPECT_EQ(document.selection.secondary, body_at({ 1 }, 11));
}

TEST(CaretCommands, UndoAtTheStartDoesNothingAndRedoAtTheEndPutsBackTheLatestCaret)
{
    auto handle = DocumentHandle::make(laid_out_document());
    std::string const before = body_text(*handle.read());
    auto queue = steps_of(handle, { app::CommandId::undo });
    run(queue);
    EXPECT_TRUE(queue.empty());
    {
        auto document = handle.read();
        EXPECT_EQ(body_text(*document), before);
        ASSERT_TRUE(document->history);
        EXPECT_EQ(document->history->position(), 0u);
        EXPECT_TRUE(document->canvas.is_built()) << "nothing was restored";
    }

    document::Editor editor;
    handle.write()->cursor = body_at({ 0 }, 5);
    editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "X" }));
    editor.drain();
    lay_out(*handle.write());
    Cursor const typed_at = handle.read()->cursor;

    // Moved away, Redo at the end of the history brings the caret back where the edit left it.
    queue = steps_of(handle, { app::CommandId::line_down, app::CommandId::line_down, app::CommandId::redo });
    run(queue);
    EXPECT_TRUE(queue.empty());
    {
        auto document = handle.read();
        EXPECT_EQ(document->cursor, typed_at);
        EXPECT_EQ(document->history->position(), 1u);
        EXPECT_EQ(body_text(*document), "ShortX text|abcdefghij klmnopqrs tuvwxyz12|one two three four five six seven eight|");
    }
}

TEST(CaretCommands, UndoLeavesNoStaleLinesAndLaterCommandsWaitForTheNewLayout)
{
    auto handle = DocumentHandle::make(laid_out_document());
    std::string const before = body_text(*handle.read());
    document::Editor editor;
    handle.write()->cursor = body_at({ 1 }, 0);
    editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "a new first line of text, long" }));
    editor.drain();
    lay_out(*handle.write());

    auto queue = steps_of(handle, { app::CommandId::undo, app::CommandId::right });
    run(queue);
    {
        auto document = handle.read();
        EXPECT_EQ(body_text(*document), before);
        EXPECT_FALSE(document->canvas.is_built());
        EXPECT_TRUE(document->canvas.items().empty()) << "the lines of the undone model are gone";
        EXPECT_FALSE(document->canvas.has_pages());
        EXPECT_FALSE(document->canvas.pointer_at_point(5, 5));
    }
    ASSERT_EQ(queue.size(), 1u) << "Right waits for the layout of the restored model";

    // The next frame lays the model out; the waiting command then runs on its lines.
    Cursor const restored = handle.read()->cursor;
    run(queue);
    EXPECT_EQ(queue.size(), 1u);
    lay_out(*handle.write());
    run(queue);
    EXPECT_TRUE(queue.empty());
    Cursor expected = restored;
    expected.char_i += 1;
    EXPECT_EQ(handle.read()->cursor, expected);
}

TEST(CaretCommands, TheStepsWaitWithoutABuiltCanvas)
{
    auto handle = DocumentHandle::make(document::test::record_with(document::test::paragraph_xml("text")));
    // Shown: its layout is coming.
    auto queue = steps_of(handle, { app::CommandId::right, app::CommandId::undo });
    run(queue);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(handle.read()->cursor, Cursor {});
}
