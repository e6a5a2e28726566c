#include "KeyFixture.h"

#include "docx/core/TypedRecord.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::app::test;
using app::CanvasFocus;
using cursor::Cursor;
using cursor::test::body_at;
using document::DocumentHandle;

namespace {

struct Keys {
    DocumentHandle handle { DocumentHandle::make(laid_out_document()) };
    document::Editor editor;
    app::DocumentSteps steps;
    platform::MemoryPasteboard pasteboard;
    // The steps the keys gave, before they ran.
    std::string taken;

    Keys() { (void)pasteboard.write("pasted", "<p>pasted</p>"); }

    // The keys' work; a paste they started takes what the clipboard holds, as the frame does.
    app::DocumentStepsOutcome run(platform::InputQueue& input, CanvasFocus focus = CanvasFocus::Yes)
    {
        (void)take_document_keys(editor, steps, pasteboard, input, handle, focus);
        taken = step_names(steps);
        auto outcome = app::run_document_steps({ editor, steps, pasteboard, app::test::shown_in_its_pane });
        EXPECT_FALSE(editor.take_ended_paste());
        return outcome;
    }

    void select(Cursor from, Cursor to)
    {
        auto document = handle.write();
        document->selection = cursor::Selection { from, to, false, false, true };
        document->cursor = to;
    }
};

}

TEST(DocumentKeys, KeyTable)
{
    struct Case {
        char const* name;
        std::vector<InputEvent> events;
        Modifiers held { Modifiers::none() };
        CanvasFocus focus { CanvasFocus::Yes };
        char const* operations { "" };
        char const* commands { "" };
    };
    Case const cases[] = {
        { "Ctrl+Z", { press(Key::Z, ctrl) }, {}, CanvasFocus::Yes, "", "undo" },
        { "Ctrl+Y", { press(Key::Y, ctrl) }, {}, CanvasFocus::Yes, "", "redo" },
        { "two presses of Ctrl+Z undo twice", { press(Key::Z, ctrl), press(Key::Z, ctrl) }, {}, CanvasFocus::Yes, "", "undo undo" },
        { "Ctrl+Alt+Z is not Ctrl+Z", { press(Key::Z, ctrl | alt) } },
        { "Ctrl+Shift+Q", { press(Key::Q, ctrl | shift) }, {}, CanvasFocus::Yes, "DeleteComment", "delete_comment" },
        { "Ctrl+Shift+Space", { press(Key::Space, ctrl | shift) }, {}, CanvasFocus::Yes, "InsertStyledText", "no_break_space" },
        { "Ctrl+Q", { press(Key::Q, ctrl) }, {}, CanvasFocus::Yes, "InsertComment", "insert_comment" },
        { "Ctrl+K", { press(Key::K, ctrl) }, {}, CanvasFocus::Yes, "ToggleRunProperties", "strikethrough" },
        { "Ctrl+B", { press(Key::B, ctrl) }, {}, CanvasFocus::Yes, "ToggleRunProperties", "bold" },
        { "Ctrl+I", { press(Key::I, ctrl) }, {}, CanvasFocus::Yes, "ToggleRunProperties", "italic" },
        { "Ctrl+U", { press(Key::U, ctrl) }, {}, CanvasFocus::Yes, "ToggleRunProperties", "underline" },
        { "Ctrl+Shift+B is not Ctrl+B", { press(Key::B, ctrl | shift) } },
        { "Ctrl+Shift+Period without run properties at the caret", { press(Key::Period, ctrl | shift) }, {}, CanvasFocus::Yes, "", "grow_font" },
        { "Ctrl+Down", { press(Key::ArrowDown, ctrl) }, {}, CanvasFocus::Yes, "", "next_block_start" },
        { "Down", { press(Key::ArrowDown) }, {}, CanvasFocus::Yes, "", "line_down" },
        { "Ctrl+Up", { press(Key::ArrowUp, ctrl) }, {}, CanvasFocus::Yes, "", "previous_block_start" },
        { "Up", { press(Key::ArrowUp) }, {}, CanvasFocus::Yes, "", "line_up" },
        { "Ctrl+Right", { press(Key::ArrowRight, ctrl) }, {}, CanvasFocus::Yes, "", "word_right" },
        { "Right", { press(Key::ArrowRight) }, {}, CanvasFocus::Yes, "", "right" },
        { "Ctrl+Left", { press(Key::ArrowLeft, ctrl) }, {}, CanvasFocus::Yes, "", "word_left" },
        { "Left", { press(Key::ArrowLeft) }, {}, CanvasFocus::Yes, "", "left" },
        { "Shift+Left", { press(Key::ArrowLeft, shift) }, shift, CanvasFocus::Yes, "", "left" },
        { "Alt+Left is no move", { press(Key::ArrowLeft, alt) } },
        { "Ctrl+Home", { press(Key::Home, ctrl) }, {}, CanvasFocus::Yes, "", "document_start" },
        { "Ctrl+End", { press(Key::End, ctrl) }, {}, CanvasFocus::Yes, "", "story_end" },
        { "End", { press(Key::End) }, {}, CanvasFocus::Yes, "", "line_end" },
        { "Home", { press(Key::Home) }, {}, CanvasFocus::Yes, "", "line_start" },
        { "moves in the order pressed, one per press", { press(Key::ArrowLeft), press(Key::ArrowDown), press(Key::ArrowDown) }, {}, CanvasFocus::Yes, "",
            "left line_down line_down" },
        { "arrows need the canvas's focus", { press(Key::ArrowLeft), press(Key::Z, ctrl), press(Key::B, ctrl) }, {}, CanvasFocus::No },
        { "typed text needs the canvas's focus", { InputEvent::typed("ab"), press(Key::Enter), press(Key::Backspace) }, {}, CanvasFocus::No },
        { "Tab", { press(Key::Tab) }, {}, CanvasFocus::Yes, "InsertTab", "insert_tab" },
        { "Shift+Tab does nothing", { press(Key::Tab, shift) } },
        { "Backspace", { press(Key::Backspace) }, {}, CanvasFocus::Yes, "DeleteBackward", "delete_backward" },
        { "Shift+Backspace", { press(Key::Backspace, shift) }, {}, CanvasFocus::Yes, "DeleteBackward", "delete_backward" },
        { "Alt+Backspace does nothing", { press(Key::Backspace, alt) } },
        { "Ctrl+Backspace does nothing", { press(Key::Backspace, ctrl) } },
        { "Enter", { press(Key::Enter) }, {}, CanvasFocus::Yes, "SplitParagraph", "split_paragraph" },
        { "keypad Enter", { press(Key::KeypadEnter) }, {}, CanvasFocus::Yes, "SplitParagraph", "split_paragraph" },
        { "Shift+Enter", { press(Key::Enter, shift) }, {}, CanvasFocus::Yes, "InsertLineBreak", "line_break" },
        { "Ctrl+Enter", { press(Key::Enter, ctrl) }, {}, CanvasFocus::Yes, "InsertPageBreak", "page_break" },
        { "Ctrl+Shift+Enter", { press(Key::Enter, ctrl | shift) }, {}, CanvasFocus::Yes, "InsertPageBreak", "page_break" },
        { "Ctrl+Alt+Enter", { press(Key::Enter, ctrl | alt) }, {}, CanvasFocus::Yes, "InsertPageBreak", "page_break" },
        { "Alt+Enter", { press(Key::Enter, alt) }, {}, CanvasFocus::Yes, "SplitParagraph", "split_paragraph" },
        { "Alt+Shift+Enter", { press(Key::Enter, alt | shift) }, {}, CanvasFocus::Yes, "InsertLineBreak", "line_break" },
        { "Alt+Delete does nothing", { press(Key::Delete, alt) } },
        { "Delete", { press(Key::Delete) }, {}, CanvasFocus::Yes, "DeleteForward", "delete_forward" },
        { "Shift+Delete does nothing", { press(Key::Delete, shift) } },
        { "Ctrl+V pastes the text", { press(Key::V, ctrl) }, {}, CanvasFocus::Yes, "InsertText", "paste" },
        { "Ctrl+Alt+V pastes with formatting", { press(Key::V, ctrl | alt) }, {}, CanvasFocus::Yes, "PasteHtml", "paste_formatted_text" },
        { "Ctrl+Shift+V without copied formatting", { press(Key::V, ctrl | shift) }, {}, CanvasFocus::Yes, "", "paste_formatting" },
        { "Ctrl+C copies without editing", { press(Key::C, ctrl) }, {}, CanvasFocus::Yes, "", "copy" },
        { "Ctrl+X without a selection does nothing", { press(Key::X, ctrl) }, {}, CanvasFocus::Yes, "", "cut" },
        { "text and keys keep their order", { InputEvent::typed("a"), press(Key::Enter), InputEvent::typed("b"), press(Key::Backspace) }, {}, CanvasFocus::Yes,
            "InsertStyledText SplitParagraph InsertStyledText DeleteBackward", "text split_paragraph text delete_backward" },
        { "wheel and zoom events are not the document's", { InputEvent::wheel(0, 1, ctrl), InputEvent::zoom(2) } },
    };
    for (auto const& c : cases) {
        Keys keys;
        auto input = queue_of(c.events, c.held);
        keys.run(input, c.focus);
        EXPECT_EQ(queued_operations(keys.editor), c.operations) << c.name;
        EXPECT_EQ(keys.taken, c.commands) << c.name;
        if (c.focus == CanvasFocus::Yes) {
            EXPECT_EQ(keys.handle.read()->selection.expanding, c.held.has_shift()) << c.name;
        }
    }
}

TEST(DocumentKeys, CutCopiesAndDeletesTheSelectionOnlyWhenThereIsOne)
{
    Keys keys;
    keys.pasteboard.hold(platform::PasteboardFlavour::Text, "before");
    auto input = queue_of({ press(Key::X, ctrl) });
    keys.run(input);
    EXPECT_EQ(queued_operations(keys.editor), "") << "nothing is deleted without a selection";
    EXPECT_EQ(keys.pasteboard.read(platform::PasteboardFlavour::Text).value(), "before");

    keys.select(body_at({ 1 }, 0), body_at({ 1 }, 10));
    input = queue_of({ press(Key::X, ctrl) });
    keys.run(input);
    EXPECT_EQ(keys.pasteboard.read(platform::PasteboardFlavour::Text).value(), "abcdefghij");
    ASSERT_EQ(queued_operations(keys.editor), "DeleteForward");
    EXPECT_TRUE(keys.editor.queue().front().request.target.is_range());

    // Without a built canvas there is nothing to copy, so nothing is cut either.
    Keys unlaid;
    unlaid.handle = DocumentHandle::make(document::test::record_with(document::test::paragraph_xml("text")));
    unlaid.select(body_at({ 0 }, 0), body_at({ 0 }, 2));
    input = queue_of({ press(Key::X, ctrl) });
    unlaid.run(input);
    EXPECT_EQ(queued_operations(unlaid.editor), "");
}

TEST(DocumentKeys, TypedTextTakesTheTypingFormatting)
{
    Keys keys;
    auto input = queue_of({ press(Key::B, ctrl), InputEvent::typed("x") });
    keys.run(input);
    ASSERT_EQ(queued_operations(keys.editor), "ToggleRunProperties InsertStyledText");
    auto const* typed = keys.editor.queue().back().request.op.get<cursor::edit::InsertStyledText>();
    ASSERT_TRUE(typed && typed->run_properties);
    EXPECT_TRUE(typed->run_properties->as<docx::RPr>()->b()) << "the letter is bold";
    EXPECT_EQ(typed->text, "x");

    Keys plain;
    input = queue_of({ InputEvent::typed("y") });
    plain.run(input);
    auto const* untyped = plain.editor.queue().back().request.op.get<cursor::edit::InsertStyledText>();
    ASSERT_TRUE(untyped);
    EXPECT_FALSE(untyped->run_properties);
}

TEST(DocumentKeys, FontSizeKeysStepTheSizeAtTheCaret)
{
    struct Case {
        std::optional<uint64_t> size;
        app::SizeStep step;
        uint64_t expected;
    };
    Case const cases[] = {
        { std::nullopt, app::SizeStep::Larger, 24 },
        { std::nullopt, app::SizeStep::Smaller, 24 },
        { 24, app::SizeStep::Larger, 28 },
        { 24, app::SizeStep::Smaller, 20 },
        { 3, app::SizeStep::Smaller, 2 },
        // Never below one point.
        { 4, app::SizeStep::Smaller, 2 },
        { 5, app::SizeStep::Smaller, 2 },
        { 7, app::SizeStep::Smaller, 3 },
        { UINT64_MAX, app::SizeStep::Larger, UINT64_MAX },
    };
    for (auto const& c : cases)
        EXPECT_EQ(app::stepped_font_size(c.size, c.step), c.expected) << c.size.value_or(0);

    // Each from 12 points.
    std::vector<uint64_t> sizes;
    for (Key key : { Key::Period, Key::Comma }) {
        Keys keys;
        keys.editor.caret_run_properties = docx::parse_fixed<docx::RPr>("<w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr>");
        auto input = queue_of({ press(key, ctrl | shift) });
        keys.run(input);
        ASSERT_EQ(queued_operations(keys.editor), "SetProperties");
        auto const* change = keys.editor.queue().front().request.op.get<cursor::edit::SetProperties>();
        ASSERT_TRUE(change && change->change.run_properties());
        auto const& properties = *change->change.run_properties();
        EXPECT_FALSE(properties.b()) << "only the size is set, not the caret's other formatting";
        ASSERT_TRUE(properties.sz());
        sizes.push_back(properties.sz()->val.value()->value);
    }
    EXPECT_EQ(sizes, (std::vector<uint64_t> { 28, 20 }));
}

TEST(DocumentKeys, SelectAllTakesTheCaretsStory)
{
    Keys keys;
    auto input = queue_of({ press(Key::A, ctrl) });
    keys.run(input);
    {
        auto document = keys.handle.read();
        EXPECT_EQ(document->selection.primary, body_at({ 0 }));
        EXPECT_EQ(document->selection.secondary, body_at({ 2 }, 38, true));
        EXPECT_TRUE(document->selection.active);
    }

    Cursor note = Cursor::start_of(cursor::Story::footnote(1));
    note.char_i = 2;
    keys.handle.write()->cursor = note;
    input = queue_of({ press(Key::A, ctrl) });
    keys.run(input);
    auto document = keys.handle.read();
    EXPECT_EQ(document->selection.primary, Cursor::start_of(cursor::Story::footnote(1)));
    Cursor note_end = Cursor::start_of(cursor::Story::footnote(1));
    note_end.char_i = 5;
    note_end.is_after_character = true;
    EXPECT_EQ(document->selection.secondary, note_end) << "the footnote's story, not the body";
}

TEST(DocumentKeys, SelectAllOnAPdfAndInAStoryWithoutElements)
{
    Keys pdf;
    pdf.handle.write()->is_pdf = true;
    pdf.handle.write()->cursor = body_at({ 1 }, 4);
    auto input = queue_of({ press(Key::A, ctrl) });
    pdf.run(input);
    {
        auto document = pdf.handle.read();
        EXPECT_EQ(document->selection.primary, Cursor {});
        EXPECT_EQ(document->selection.secondary, body_at({ 2 }, 38, true)) << "to the end of the laid-out body";
        EXPECT_TRUE(document->selection.active);
    }

    // A caret in a note the model does not hold leaves the selection as it is.
    Keys missing;
    missing.handle.write()->cursor = Cursor::start_of(cursor::Story::footnote(7));
    auto const before = missing.handle.read()->selection;
    input = queue_of({ press(Key::A, ctrl) });
    missing.run(input);
    EXPECT_EQ(missing.handle.read()->selection, before);
}

// The keys of one frame act in the order they came: text before Ctrl+B is not bold, text
// after it is; an undo takes the text typed before it and not the text after.
TEST(DocumentKeys, KeysOfOneFrameActInTheirOrder)
{
    Keys keys;
    auto input = queue_of({ InputEvent::typed("a"), press(Key::B, ctrl), InputEvent::typed("b") });
    std::string const original = keys.handle.read()->plain_text();
    keys.run(input);
    // The letter before Ctrl+B went in before the toggle was queued: the toggle and what
    // follows it belong to the caret that letter left.
    ASSERT_EQ(queued_operations(keys.editor), "ToggleRunProperties InsertStyledText");
    EXPECT_EQ(keys.handle.read()->plain_text(), "a" + original) << "the letter before Ctrl+B";
    auto const* after = keys.editor.queue().back().request.op.get<cursor::edit::InsertStyledText>();
    ASSERT_TRUE(after && after->run_properties);
    EXPECT_TRUE(after->run_properties->as<docx::RPr>()->b()) << "the letter after it";

    Keys undo;
    std::string const text = undo.handle.read()->plain_text();
    input = queue_of({ InputEvent::typed("ab"), press(Key::Z, ctrl), InputEvent::typed("cd") });
    undo.run(input);
    undo.editor.drain();
    EXPECT_EQ(undo.handle.read()->plain_text(), "cd" + text);
}

// A move after an undo waits, with the steps after it, for the layout the undo left unbuilt;
// a step whose document closed does nothing.
TEST(DocumentKeys, StepsWaitInOrderForTheLayoutAndSkipAClosedDocument)
{
    Keys keys;
    keys.handle.write()->cursor = body_at({ 0 }, 5);
    auto input = queue_of({ InputEvent::typed("x"), press(Key::Z, ctrl), press(Key::ArrowLeft), InputEvent::typed("y") });
    keys.run(input);
    EXPECT_EQ(step_names(keys.steps), "left text") << "the move and the text after it wait";
    EXPECT_EQ(keys.editor.queued(), 0u);
    lay_out(*keys.handle.write());
    (void)app::run_document_steps({ keys.editor, keys.steps, keys.pasteboard });
    EXPECT_TRUE(keys.steps.empty());
    keys.editor.drain();
    EXPECT_EQ(keys.handle.read()->plain_text().substr(0, 11), "Shoryt text") << "the text after the move, at its place";

    // Another tab took the pane in the same frame: the document is not laid out, so the move
    // does nothing and the steps after it (here for another document) do not wait for it.
    Keys hidden;
    hidden.handle.write()->cursor = body_at({ 0 }, 5);
    input = queue_of({ InputEvent::typed("x"), press(Key::Z, ctrl), press(Key::ArrowLeft) });
    hidden.run(input);
    ASSERT_EQ(step_names(hidden.steps), "left");
    auto shown = DocumentHandle::make(laid_out_document());
    hidden.steps.push_back({ .document = shown.weak(), .text = "z" });
    (void)app::run_document_steps({ hidden.editor, hidden.steps, hidden.pasteboard, [&](DocumentHandle const& handle) { return handle != hidden.handle; } });
    EXPECT_TRUE(hidden.steps.empty());
    hidden.editor.drain();
    EXPECT_EQ(shown.read()->plain_text().substr(0, 11), "zShort text");
    EXPECT_EQ(hidden.handle.read()->plain_text().substr(0, 10), "Short text");
    EXPECT_EQ(hidden.handle.read()->cursor, body_at({ 0 }, 5)) << "the undo put the caret back; the move did not run";

    Keys closed;
    {
        auto gone = DocumentHandle::make(laid_out_document());
        closed.steps.push_back({ .document = gone.weak(), .text = "lost" });
        closed.steps.push_back({ .document = gone.weak(), .command = app::CommandId::select_all });
    }
    EXPECT_FALSE(app::run_document_steps({ closed.editor, closed.steps, closed.pasteboard }).clipboard_error);
    EXPECT_TRUE(closed.steps.empty());
    EXPECT_EQ(closed.editor.queued(), 0u);
}
