#pragma once

#include "document/OpenDocument.h"
#include "document/Search.h"
#include "platform/InputQueue.h"
#include "quarvel/Commands.h"
#include "quarvel/ComparisonTexts.h"
#include "quarvel/DocumentViews.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/ToolPanel.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::platform {
class Pasteboard;
}

// The state that the frame's shortcuts and the Edit and View menus share, handed to them as
// narrow targets by the application that owns it.
namespace quarvel::app {

// The find bar's or the search panel's state as the shortcuts see it.
struct SearchBar {
    document::SearchState search;
    // Which of the two it is: its field's focus command names it.
    command::SearchField field { command::SearchField::FindBar };
    // Shown.
    bool open { false };
    // Its query field has the keyboard.
    bool has_focus { false };
    // When the query last changed (also when the field took the focus, and on Swap): the
    // search waits for typing to pause.
    rendering::MonotonicTime last_edit {};
};

// One step of the work on a document that the keys (and the Edit menu's Undo and Redo) ask
// for: a command of the table, or typed text. Steps run in the order they came.
struct DocumentStep {
    document::WeakDocumentHandle document;
    // None: typed text.
    std::optional<CommandId> command;
    std::string text;
    // A move whose key came with Shift: it extends the selection.
    bool extend { false };
};
using DocumentSteps = std::deque<DocumentStep>;

// Whether the document canvas holds the keyboard focus this frame.
enum class CanvasFocus : uint8_t {
    No,
    Yes,
};

// The window's own commands from the keys, which the application carries out where the
// command table dispatches them.
enum class WindowCommand : uint8_t {
    // Ctrl+Shift+N: another process of the program.
    OpenNewWindow,
    // Ctrl+N: a new document without a folder.
    NewDocument,
    // Ctrl+Shift+O: the folder picker; a picked folder opens as the library.
    PickFolder,
    // Ctrl+Shift+M: drops any open dialog and opens the open-matter dialog, its numbers empty.
    OpenMatterDialog,
    // Ctrl+O: the open dialog, which fills the pending files.
    ShowOpenDialog,
    // Ctrl+Shift+S: Save As for the focused document.
    ShowSaveAs,
    // Ctrl+S on a document that cannot be saved over its own file: why, then Save As.
    ShowSaveAsAfterRefusal,
    // Ctrl+F4: the focused document's tab closes, after the question about unsaved edits.
    CloseFocused,
};
// Runs one; true when a dialog or a question now holds the input, which takes the rest of
// the frame's events.
using WindowCommandRunner = std::function<bool(WindowCommand)>;

// What the frame shortcuts read and write of the application state, held by the application.
struct ShortcutTargets {
    app::DocumentManager& documents;
    // How each document shows (its scroll).
    DocumentViews& views;
    document::Editor& editor;
    DocumentSteps& document_steps;
    platform::Pasteboard& pasteboard;
    SearchBar& find_bar;
    SearchBar& search_panel;
    // The chosen tool tab; none hides the tool panel.
    std::optional<ToolPanel>& tool;
    bool& assistant_open;
    ComparisonTexts& comparison;
    // Where the save, the comparison and the fields' focus are asked for.
    FrameCommands& commands;
    // The window's own commands; without it they do nothing.
    WindowCommandRunner run_window {};
    // A key that gives the menu bar the keyboard: the frame's events from it on are the bar's.
    std::function<bool(platform::KeyPress const&)> menu_entry {};
};

// The tool actions that the keys and the Edit and View menus share.
enum class ReplaceRow : uint8_t {
    // As it was (the Edit menu's Find).
    Unchanged,
    // Hidden, its text dropped (Ctrl+F).
    Hidden,
    // Shown with an empty replacement, discarding what was typed before (Replace, Ctrl+H).
    ShownEmpty,
};
// The focused document's pages scroll by the amount in the next frame (Page Up, Page Down).
void scroll_focused_by(ShortcutTargets&, float amount);
// A zoom of the focused document (DocumentManager::zoom_in and the like) changed it by the
// factor: its view's scroll follows.
void follow_zoom(ShortcutTargets&, std::optional<float> factor);
// Shows the find bar and asks for its query field's keyboard focus.
void show_find_bar(SearchBar&, FrameCommands&, ReplaceRow);
// The Searcher tool, asking for its query field's focus unless the field has it.
void show_searcher(ShortcutTargets&);
// As show_searcher, then always asks for the focus and shows its replace row empty.
void show_searcher_with_replacement(ShortcutTargets&);
// Shows or hides the assistant panel; showing it asks for its input's focus unless the input
// has it.
void toggle_assistant(ShortcutTargets&, bool input_has_focus);

// Ctrl+S on the focused document.
enum class SaveRoute : uint8_t {
    // No document is focused.
    Nothing,
    // Its save is asked for: the frame's save step writes it.
    SaveRequested,
    // Save may not write over its file: Save As is to be shown.
    SaveAs,
};
SaveRoute request_save_of_focused(app::DocumentManager&, FrameCommands&);

}
