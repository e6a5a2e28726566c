#pragma once

#include "document/Search.h"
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
    CaretCommands& caret_commands;
    platform::Pasteboard& pasteboard;
    SearchBar& find_bar;
    SearchBar& search_panel;
    // The chosen tool tab; none hides the tool panel.
    std::optional<ToolPanel>& tool;
    bool& assistant_open;
    // Asks the assistant's input field for the keyboard.
    bool& assistant_focus_request;
    ComparisonTexts& comparison;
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

// What the frame loop does after the shortcuts, for the application.
struct ShortcutRequests {
    // Ctrl+Shift+N: another process of the program.
    bool open_new_window { false };
    // Ctrl+N: a new document without a folder.
    bool new_document { false };
    // Ctrl+Shift+O: the folder picker; a picked folder opens as the library.
    bool pick_folder { false };
    // Ctrl+Shift+M: drops any open dialog and opens the open-matter dialog, its numbers empty.
    bool open_matter_dialog { false };
    // Ctrl+O: the open dialog, which fills the pending files.
    bool show_open_dialog { false };
    // Ctrl+Shift+S, and Ctrl+S on a document that cannot be saved over its own file (none
    // yet, read-only, locked, a PDF, converted or from a .zip library): Save As for the focused
    // document.
    bool show_save_as { false };
    // The document keys queued edits or moves: the caret blink starts again.
    bool restart_caret_blink { false };
    std::optional<std::string> clipboard_error;
    // Ctrl+F4: the focused document's tab closes, after the question about unsaved edits.
    bool close_focused { false };
};

// The window-wide shortcuts and zoom gestures of one frame, run only while no modal dialog and
// no pop-up of the toolkit is open. In this order: the find bar's keys (Escape closes it; in its
// field Shift+Enter and Enter go to the previous and next match, or replace and go on when it
// shows a replacement); Ctrl+Shift+T and Ctrl+T take the selected text as the modified and the
// original text of a comparison; the tool keys (Ctrl+Shift+L, Ctrl+Shift+F, Ctrl+Shift+H,
// Ctrl+H, Ctrl+F, Ctrl+Shift+G, Ctrl+Shift+K); a pinch over the pages zooms by its factor and
// ends the step. Otherwise: Ctrl+Tab, Ctrl+F4, the zoom keys at the pointer (Ctrl+0, Ctrl+=
// or keypad +, Ctrl+- or keypad -; only over the pages), PageDown and PageUp; trackpad zoom
// events and the wheel with Ctrl held, at the pointer; the file keys; then the document keys
// (DocumentKeys.h) unless a text field has the keyboard. Zoom stays within 0.1 and 4.
//
// Ctrl+S never writes: it sets the focused document's save request, which the frame's save
// step carries out once, or asks for Save As when Save may not write over the file.
ShortcutRequests handle_frame_shortcuts(ShortcutTargets, platform::InputQueue&, ShortcutFrame const&);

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
    // Its save request is set: the frame's save step writes it.
    SaveRequested,
    // Save may not write over its file: Save As is to be shown.
    SaveAs,
};
SaveRoute request_save_of_focused(document::DocumentManager&);

}
