#pragma once

#include "quarvel/application/CaretCommands.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quarvel::document {
class Editor;
}

namespace quarvel::platform {
class InputQueue;
class Pasteboard;
}

namespace quarvel::app {

// The members of the application state the document keys write to.
struct DocumentKeyTargets {
    document::Editor& editor;
    CaretCommands& caret_commands;
    platform::Pasteboard& pasteboard;
};

// Whether the document canvas holds the keyboard focus this frame.
enum class CanvasFocus : uint8_t {
    No,
    Yes,
};

struct DocumentKeysOutcome {
    // Why a copy or cut put nothing on the clipboard, for the status line.
    std::optional<std::string> clipboard_error;
};

// The keyboard's work on the focused document, once a frame while no text field of the
// interface has the keyboard. Nothing changes the document here but select-all and the Shift
// flag: edits go to the editor's queue, moves, undo and redo to the caret commands, both run
// later in the frame. Ctrl stands for the command key.
//
// Only while the canvas has the focus (in this order): Ctrl+A selects the caret's story;
// Ctrl+Z and Ctrl+Y queue Undo and Redo (one per press); the Shift flag follows Shift;
// Ctrl+Shift+Q deletes the comment at the caret, Ctrl+Shift+Space types a no-break space,
// Ctrl+Q inserts a comment; Ctrl+K, B, I, U switch strikethrough, bold, italic, single
// underline; Ctrl+Shift+Period and Ctrl+Shift+Comma change the size by 2 points (the run
// properties at the caret must be known); the arrows, Home and End queue moves (one per press,
// Ctrl variants first); Ctrl+X, Ctrl+C and Ctrl+V append Cut, Copy and Paste events;
// Ctrl+Shift+C takes the formatting at the caret, Ctrl+Shift+V applies it; Ctrl+Alt+V pastes
// with formatting. Then the frame's events in order: Copy, Cut (which deletes only what it
// copied) and Paste always (the menus send them too; a paste starts reading the clipboard off
// the window's thread, and its edit is queued once the content came); with the focus, typed text (with the
// typing formatting), Tab, Backspace, Enter (Ctrl: page break, Shift: line break, else a new
// paragraph) and Delete.
DocumentKeysOutcome handle_document_keys(DocumentKeyTargets, platform::InputQueue&, document::DocumentHandle const& focused, CanvasFocus);

// The frame runs its edits before its caret commands (moves, undo, redo): for keys to act in
// the order they came, the events from the first one after a caret command that is not one
// wait for the next frame. The index of that event; the count of events when none waits.
size_t first_event_after_caret_commands(platform::InputQueue const&);

// The size the font-size keys give a run of `half_points` (nothing: no size set): 2 points up
// or down, 12 points from no size, never below 1 point.
enum class SizeStep : uint8_t {
    Larger,
    Smaller,
};
uint64_t stepped_font_size(std::optional<uint64_t> half_points, SizeStep);

}
