#include "KeyFixture.h"
#include "quarvel/application/FrameShortcuts.h"
#include "quarvel/panels/ToolTabs.h"

#include "quarvel/DocumentManager.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::app::test;
using app::CanvasFocus;
using app::SaveRoute;
using cursor::test::body_at;
using document::DocumentHandle;

namespace {

struct Shortcuts {
    app::DocumentManager documents;
    app::DocumentViews views;
    document::Editor editor;
    app::DocumentSteps steps;
    platform::MemoryPasteboard pasteboard;
    app::SearchBar find_bar;
    app::SearchBar search_panel { .field = app::command::SearchField::SearchPanel };
    std::optional<app::ToolPanel> tool { app::ToolPanel::Library };
    bool assistant_open { true };
    // What the last run asked for, and the window's commands it ran.
    app::FrameCommands commands;
    std::vector<app::WindowCommand> window_ran;
    app::ShortcutsTaken taken;
    // Whether a window command leaves a dialog holding the input.
    bool dialog_opens { false };
    app::ComparisonTexts comparison;
    DocumentHandle handle;
    app::ShortcutFrame frame;

    Shortcuts()
    {
        handle = DocumentHandle::make(laid_out_document());
        documents.focus(handle);
        auto page = handle.read()->canvas.pages()[0]->page_rect;
        frame.pointer_x = (page.min_x + page.max_x) / 2;
        frame.pointer_y = (page.min_y + page.max_y) / 2;
        frame.content_height = 700;
        frame.canvas_focus = CanvasFocus::Yes;
    }

    app::FrameCommands run(std::vector<InputEvent> const& events, Modifiers held = Modifiers::none())
    {
        auto input = queue_of(events, held);
        return run(input);
    }

    app::FrameCommands run(platform::InputQueue& input)
    {
        commands = {};
        window_ran.clear();
        app::ShortcutTargets targets { documents, views, editor, steps, pasteboard, find_bar, search_panel, tool, assistant_open, comparison, commands,
            [this](app::WindowCommand command) {
                window_ran.push_back(command);
                return dialog_opens;
            } };
        taken = app::handle_frame_shortcuts(targets, input, frame);
        return commands;
    }

    float zoom() const { return handle.read()->zoom; }
};

}

TEST(FrameShortcuts, ZoomKeysActOverThePagesWithinTheirBounds)
{
    Shortcuts s;
    for (int press_count = 0; press_count < 12; ++press_count)
        s.run({ press(Key::Minus, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 0.1f) << "the floor";
    s.run({ press(Key::KeypadMinus, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 0.1f);
    s.run({ press(Key::Num0, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 1.0f);
    s.run({ press(Key::Equals, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 1.1f);
    s.run({ press(Key::Plus, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 1.2f);
    for (int press_count = 0; press_count < 40; ++press_count)
        s.run({ press(Key::Equals, ctrl | shift) });
    EXPECT_FLOAT_EQ(s.zoom(), 4.0f) << "the ceiling";

    // Outside the pages, or with no pointer, the keys change nothing.
    s.run({ press(Key::Num0, ctrl) });
    *s.frame.pointer_x = -50;
    s.run({ press(Key::Equals, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 1.0f);
    s.frame.pointer_x.reset();
    s.run({ press(Key::Minus, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 1.0f);
}

TEST(FrameShortcuts, WheelAndTrackpadZoom)
{
    struct Case {
        char const* name;
        InputEvent event;
        float expected;
    };
    Case const cases[] = {
        { "wheel up with Ctrl zooms in", InputEvent::wheel(0, 1, ctrl), 1.1f },
        { "wheel down with Ctrl zooms out", InputEvent::wheel(0, -1, ctrl), 0.9f },
        { "a sideways turn with Ctrl zooms out", InputEvent::wheel(1, 0, ctrl), 0.9f },
        { "Ctrl with Shift still zooms", InputEvent::wheel(0, 1, ctrl | shift), 1.1f },
        { "the command modifier alone does not zoom", InputEvent::wheel(0, 1, Modifiers::command()), 1.0f },
        { "a plain wheel scrolls", InputEvent::wheel(0, 1, Modifiers::none()), 1.0f },
        { "magnification above 1", InputEvent::zoom(1.2f), 1.1f },
        { "magnification of 1 zooms out", InputEvent::zoom(1.0f), 0.9f },
    };
    for (auto const& c : cases) {
        Shortcuts s;
        s.run({ c.event });
        EXPECT_FLOAT_EQ(s.zoom(), c.expected) << c.name;
    }

    Shortcuts s;
    std::vector<InputEvent> turns(50, InputEvent::wheel(0, -1, ctrl));
    s.run(turns);
    EXPECT_FLOAT_EQ(s.zoom(), 0.1f) << "the wheel stops at the floor too";
    s.frame.pointer_x = -50;
    s.run({ InputEvent::wheel(0, 1, ctrl) });
    EXPECT_FLOAT_EQ(s.zoom(), 0.1f) << "only over the pages";
}

TEST(FrameShortcuts, APinchZoomsByItsFactorWithinTheBoundsAndEndsTheStep)
{
    Shortcuts s;
    auto page = s.handle.read()->canvas.pages()[0]->page_rect;
    struct Case {
        float factor;
        float expected;
    };
    // From 1.0 each time.
    Case const cases[] = { { 1.5f, 1.5f }, { 10.0f, 4.0f }, { 0.001f, 0.1f }, { 0.0f, 1.0f }, { -2.0f, 1.0f } };
    for (auto const& c : cases) {
        s.handle.write()->zoom = 1.0f;
        platform::InputQueue input;
        input.set_pinch({ page.min_x, page.min_y, c.factor });
        s.run(input);
        EXPECT_FLOAT_EQ(s.zoom(), c.expected) << c.factor;
    }

    // Centred outside the pages: nothing; and the rest of the step does not run.
    s.handle.write()->zoom = 1.0f;
    platform::InputQueue input = queue_of({ press(Key::N, ctrl), InputEvent::typed("x") });
    input.set_pinch({ page.max_x + 1, page.min_y, 2.0f });
    auto requests = s.run(input);
    EXPECT_FLOAT_EQ(s.zoom(), 1.0f);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(s.steps.empty());
}

TEST(FrameShortcuts, SaveRequestsOneWriteOrSaveAs)
{
    struct Case {
        char const* name;
        void (*prepare)(document::OpenDocument&);
        SaveRoute route;
    };
    Case const cases[] = {
        { "a .docx read from its file", [](document::OpenDocument&) {}, SaveRoute::SaveRequested },
        { "no path yet", [](document::OpenDocument& d) { d.path.reset(); }, SaveRoute::SaveAs },
        { "read-only", [](document::OpenDocument& d) { d.read_only = true; }, SaveRoute::SaveAs },
        { "a PDF", [](document::OpenDocument& d) { d.is_pdf = true; }, SaveRoute::SaveAs },
        { "locked", [](document::OpenDocument& d) { d.locked = document::LockedContent {}; }, SaveRoute::SaveAs },
        { "converted from .doc", [](document::OpenDocument& d) { d.path = "/tmp/old.doc"; }, SaveRoute::SaveAs },
        { "from a .zip library (no file read)", [](document::OpenDocument& d) { d.file_stamp.reset(); }, SaveRoute::SaveAs },
    };
    for (auto const& c : cases) {
        Shortcuts s;
        {
            auto document = s.handle.write();
            document->path = "/tmp/quarvel-never-written.docx";
            document->file_stamp = document::FileStamp {};
            c.prepare(*document);
        }
        auto requests = s.run({ press(Key::S, ctrl) });
        EXPECT_EQ(s.window_ran == std::vector { app::WindowCommand::ShowSaveAsAfterRefusal }, c.route == SaveRoute::SaveAs) << c.name;
        EXPECT_EQ(requests.save_asked(s.handle), c.route == SaveRoute::SaveRequested) << c.name;
        EXPECT_FALSE(std::filesystem::exists("/tmp/quarvel-never-written.docx")) << c.name << ": the key itself writes nothing";
    }

    app::DocumentManager none;
    app::FrameCommands none_asked;
    EXPECT_EQ(app::request_save_of_focused(none, none_asked), SaveRoute::Nothing);
    EXPECT_TRUE(none_asked.empty());
    Shortcuts s;
    auto requests = s.run({ press(Key::S, ctrl | shift) });
    EXPECT_EQ(s.window_ran, std::vector { app::WindowCommand::ShowSaveAs });
    EXPECT_FALSE(requests.save_asked(s.handle));
}

TEST(FrameShortcuts, FileKeysRunTheWindowsCommandsAtTheirTurn)
{
    using app::WindowCommand;
    struct Case {
        InputEvent key;
        WindowCommand command;
    };
    Case const cases[] = {
        { press(Key::N, ctrl | shift), WindowCommand::OpenNewWindow },
        { press(Key::N, ctrl), WindowCommand::NewDocument },
        { press(Key::O, ctrl | shift), WindowCommand::PickFolder },
        { press(Key::M, ctrl | shift), WindowCommand::OpenMatterDialog },
        { press(Key::O, ctrl), WindowCommand::ShowOpenDialog },
        { press(Key::S, ctrl | shift), WindowCommand::ShowSaveAs },
        { press(Key::F4, ctrl), WindowCommand::CloseFocused },
    };
    for (auto const& c : cases) {
        Shortcuts s;
        auto const requests = s.run({ c.key, InputEvent::typed("x") });
        auto const name = platform::KeyboardShortcut { c.key.press.modifiers, c.key.press.key }.format();
        EXPECT_EQ(s.window_ran, std::vector { c.command }) << name;
        EXPECT_TRUE(requests.empty()) << name << ": nothing waits for a later step";
        EXPECT_EQ(step_names(s.steps), "text") << name << ": the text after it goes on to the document";

        // One that leaves a dialog holding the input: the frame's later events are the dialog's.
        Shortcuts held;
        held.dialog_opens = true;
        held.run({ c.key, InputEvent::typed("x"), press(Key::N, ctrl) });
        EXPECT_EQ(held.window_ran, std::vector { c.command }) << name;
        EXPECT_TRUE(held.steps.empty()) << name;
        EXPECT_FALSE(held.taken.document_steps) << name;
    }
}

TEST(FrameShortcuts, FindBarAndToolKeys)
{
    Shortcuts s;
    using app::command::SearchField;
    EXPECT_TRUE(s.run({ press(Key::H, ctrl) }).search_focus_asked(SearchField::FindBar));
    EXPECT_TRUE(s.find_bar.open);
    EXPECT_EQ(s.find_bar.search.replacement, std::string()) << "Ctrl+H shows an empty replace row";
    s.run({ press(Key::F, ctrl) });
    EXPECT_FALSE(s.find_bar.search.replacement) << "Ctrl+F after Ctrl+H hides it";

    // Enter in the field with a replacement shown replaces the match the counter shows and
    // goes on.
    s.run({ press(Key::H, ctrl) });
    s.find_bar.has_focus = true;
    std::string const before = s.handle.read()->plain_text();
    ASSERT_GT(before.size(), 3u);
    s.find_bar.search.query = before.substr(0, 3);
    s.find_bar.search.replacement = "#";
    s.run({ press(Key::Enter) });
    // Queued, for the frame's edits to take in.
    EXPECT_EQ(s.editor.queued(), 1u);
    s.editor.drain();
    EXPECT_EQ(s.handle.read()->plain_text(), "#" + before.substr(3));
    EXPECT_TRUE(s.steps.empty()) << "the field took the Enter";
    s.find_bar.search.query.clear();

    // Escape closes the bar even without its field having the keyboard.
    s.find_bar.has_focus = false;
    s.run({ press(Key::Escape) });
    EXPECT_FALSE(s.find_bar.open || s.find_bar.has_focus);
    // Opened and closed in one frame: its field's focus command goes with it.
    EXPECT_FALSE(s.run({ press(Key::F, ctrl), press(Key::Escape) }).search_focus_asked(SearchField::FindBar));
    EXPECT_FALSE(s.find_bar.open);

    s.run({ press(Key::G, ctrl | shift) });
    EXPECT_EQ(s.tool, app::ToolPanel::Redliner);
    EXPECT_TRUE(s.run({ press(Key::F, ctrl | shift) }).search_focus_asked(SearchField::SearchPanel));
    EXPECT_EQ(s.tool, app::ToolPanel::Searcher);
    EXPECT_FALSE(s.find_bar.open) << "Ctrl+Shift+F is not Ctrl+F";
    s.run({ press(Key::H, ctrl | shift) });
    EXPECT_TRUE(s.search_panel.open);
    EXPECT_EQ(s.search_panel.search.replacement, std::string());
    EXPECT_FALSE(s.find_bar.open) << "Ctrl+Shift+H is not Ctrl+H";
    s.run({ press(Key::L, ctrl | shift) });
    EXPECT_EQ(s.tool, app::ToolPanel::Library);

    s.run({ press(Key::K, ctrl | shift) });
    EXPECT_FALSE(s.assistant_open);
    EXPECT_TRUE(s.steps.empty()) << "Ctrl+Shift+K is not Ctrl+K";
    s.run({ press(Key::K, ctrl | shift) });
    EXPECT_TRUE(s.assistant_open);
    EXPECT_TRUE(s.commands.has<app::command::FocusAssistantInput>());
}

TEST(FrameShortcuts, ComparisonKeysTakeTheSelectedText)
{
    Shortcuts s;
    {
        auto document = s.handle.write();
        document->selection = cursor::Selection { body_at({ 1 }, 0), body_at({ 1 }, 10), false, false, true };
    }
    s.run({ press(Key::T, ctrl) });
    EXPECT_EQ(s.comparison.original, "abcdefghij");
    EXPECT_FALSE(s.commands.has<app::command::CompareTexts>());
    s.handle.write()->selection.secondary = body_at({ 1 }, 3);
    s.run({ press(Key::T, ctrl | shift) });
    EXPECT_EQ(s.comparison.modified, "abc");
    EXPECT_EQ(s.comparison.original, "abcdefghij");
    EXPECT_TRUE(s.commands.has<app::command::CompareTexts>());
}

// As their menu entries, the comparison keys act on a selection only, and the modified text
// only once an original text is set: no empty redline opens.
TEST(FrameShortcuts, ComparisonKeysWithoutASelectionOrAnOriginalDoNothing)
{
    Shortcuts s;
    s.run({ press(Key::T, ctrl) });
    s.run({ press(Key::T, ctrl | shift) });
    EXPECT_TRUE(s.comparison.original.empty());
    EXPECT_TRUE(s.comparison.modified.empty());
    EXPECT_FALSE(s.commands.has<app::command::CompareTexts>());
    // A selection, but no original text yet.
    s.handle.write()->selection = cursor::Selection { body_at({ 1 }, 0), body_at({ 1 }, 3), false, false, true };
    s.run({ press(Key::T, ctrl | shift) });
    EXPECT_FALSE(s.commands.has<app::command::CompareTexts>());
    EXPECT_TRUE(s.comparison.modified.empty());
    // An original set, then nothing selected: the original stays, nothing is compared.
    s.run({ press(Key::T, ctrl) });
    EXPECT_EQ(s.comparison.original, "abc");
    s.handle.write()->selection.active = false;
    s.run({ press(Key::T, ctrl) });
    s.run({ press(Key::T, ctrl | shift) });
    EXPECT_EQ(s.comparison.original, "abc");
    EXPECT_FALSE(s.commands.has<app::command::CompareTexts>());
}

TEST(FrameShortcuts, NavigationAndTheKeyboardOwner)
{
    Shortcuts s;
    auto requests = s.run({ press(Key::PageDown) });
    EXPECT_EQ(s.views.of(s.handle).pending_scroll, -700.0f);
    s.run({ press(Key::PageUp), press(Key::PageUp) });
    EXPECT_EQ(s.views.of(s.handle).pending_scroll, 700.0f) << "each press of a frame scrolls";
    EXPECT_FALSE(s.taken.document_steps);

    // Ctrl+Tab is no Tab for the document; a Tab after it is.
    s.run({ press(Key::Tab, ctrl), press(Key::Tab) });
    EXPECT_EQ(step_names(s.steps), "insert_tab");
    s.steps.clear();

    requests = s.run({ InputEvent::typed("x"), press(Key::ArrowLeft) });
    EXPECT_EQ(step_names(s.steps), "text left");
    EXPECT_EQ(s.editor.queued(), 0u) << "the steps run in the frame's edit step";
    EXPECT_TRUE(s.taken.document_steps) << "the caret blink starts again";

    // A text field with the keyboard: the canvas gives it up and the document gets nothing.
    Shortcuts field;
    field.frame.text_field_has_keyboard = true;
    requests = field.run({ InputEvent::typed("x"), press(Key::ArrowLeft) });
    EXPECT_FALSE(field.taken.document_steps);
    EXPECT_EQ(field.editor.queued(), 0u);
    EXPECT_TRUE(field.steps.empty());

    // Without a focused document there is no document input.
    Shortcuts closed;
    // Ctrl+F4 asks the application to close the tab (which asks first about unsaved edits).
    closed.run({ press(Key::F4, ctrl) });
    EXPECT_EQ(closed.window_ran, std::vector { app::WindowCommand::CloseFocused });
    closed.documents.close_focused();
    EXPECT_FALSE(closed.documents.focused());
    closed.run({ press(Key::F4, ctrl) });
    EXPECT_TRUE(closed.window_ran.empty());
    requests = closed.run({ InputEvent::typed("x") });
    EXPECT_TRUE(closed.steps.empty());
}

// Every tool tab's tooltip names a shortcut that opens that tool.
TEST(FrameShortcuts, EachToolTabsShortcutOpensItsTool)
{
    for (auto const& tab : app::ToolTabs::tabs()) {
        Shortcuts s;
        s.tool.reset();
        auto chord = app::command_chord(tab.command);
        ASSERT_TRUE(chord);
        s.run({ press(chord->key, chord->modifiers) });
        EXPECT_EQ(s.tool, tab.tool) << app::ToolTabs::tooltip(tab);
    }
}
