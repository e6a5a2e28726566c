#pragma once

#include "document/Search.h"
#include "platform/InputQueue.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/application/ComparisonTexts.h"
#include "quarvel/application/DocumentKeys.h"
#include "quarvel/panels/ToolPanel.h"
#include "rendering/MonotonicTime.h"

#include <optional>
#include <string>

namespace quarvel::document {
class DocumentManager;
}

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

// What the frame tells the shortcuts besides its input.
struct ShortcutFrame {
    // The pointer in window coordinates; nothing before any pointer input.
    std::optional<float> pointer_x;
    std::optional<float> pointer_y;
    // The height of the window's content area: what PageUp and PageDown scroll.
    float content_height { 0 };
    // The document canvas holds the keyboard.
    CanvasFocus canvas_focus { CanvasFocus::No };
    // A text field of the interface has, or is about to receive, the keyboard.
    bool text_field_has_keyboard { false };
    // The assistant's input field has the keyboard.
    bool assistant_input_has_focus { false };
};

// The frame's keys, text and zoom gestures, run only while no modal dialog and no pop-up of the
// toolkit is open, one event at a time in the order they came. A pinch over the pages zooms by
// its factor and takes the whole frame. Otherwise each key press: while the find bar is open,
// its keys (Escape closes it; in its field Shift+Enter and Enter go to the previous and next
// match, or replace and go on when it shows a replacement); else the command the table
// (Commands.def) gives its chord, matched whole: a window command acts at once, a document
// command and typed text become steps for the focused document (DocumentKeys.h) while its
// canvas has the keyboard and no text field does. The wheel with Ctrl held and trackpad zoom
// events zoom at the pointer. Zoom stays within 0.1 and 4.
//
// The window's commands that the application carries out (a dialog, a new document, Save As,
// closing the tab) go on the command list, to run after the shortcuts. Ctrl+S never writes: it
// asks for the focused document's save, which the frame's save step carries out once, or for
// Save As when Save may not write over the file.
void handle_frame_shortcuts(ShortcutTargets, platform::InputQueue const&, ShortcutFrame const&);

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
