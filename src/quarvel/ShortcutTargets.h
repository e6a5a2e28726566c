#pragma once

#include "document/OpenDocument.h"
#include "document/Search.h"
#include "quarvel/Commands.h"
#include "quarvel/ComparisonTexts.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/ToolPanel.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quarvel::document {
class DocumentManager;
class Editor;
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
    // Shown.
    bool open { false };
    // Its query field asks for the keyboard.
    bool focus_request { false };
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

// What the frame shortcuts read and write of the application state, held by the application.
struct ShortcutTargets {
    document::DocumentManager& documents;
    document::Editor& editor;
    DocumentSteps& document_steps;
    platform::Pasteboard& pasteboard;
    SearchBar& find_bar;
    SearchBar& search_panel;
    // The chosen tool tab; none hides the tool panel.
    std::optional<ToolPanel>& tool;
    bool& assistant_open;
    ComparisonTexts& comparison;
    // Where the window's commands, the save and the comparison are asked for.
    FrameCommands& commands;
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
// Shows the find bar and asks for its query field's keyboard focus.
void show_find_bar(SearchBar&, ReplaceRow);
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
SaveRoute request_save_of_focused(document::DocumentManager&, FrameCommands&);

}
