#pragma once

#include "document/OpenDocument.h"
#include "quarvel/ShortcutTargets.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace quarvel::document {
class Editor;
}

namespace quarvel::platform {
class Pasteboard;
}

namespace quarvel::app {

// The members of the application state the document's steps write to.
struct DocumentKeyTargets {
    document::Editor& editor;
    DocumentSteps& steps;
    platform::Pasteboard& pasteboard;
    // Whether a pane shows the document (the frame lays out only those); none shows nothing.
    std::function<bool(document::DocumentHandle const&)> shown {};
};

struct DocumentStepsOutcome {
    // Why a copy or cut put nothing on the clipboard, for the status line.
    std::optional<std::string> clipboard_error;
};

// Runs the steps from the front, each at its turn, on the document it was asked for (a step
// whose document closed does nothing and says nothing). Edits go to the editor's queue; a step
// that reads the document (a move, undo, a copy, select-all, the size keys) first has the edits
// before it applied, so each key acts on what the keys before it left. A move waits, with
// every step after it, while its document's canvas is not built (an undo leaves it unbuilt
// until the next layout) and the frame lays it out; a move on a document that is not laid out
// (no longer shown) does nothing.
//
// What each command does: select-all selects the caret's story; undo and redo step through
// the history; Ctrl+Shift+Q deletes the comment at the caret, Ctrl+Shift+Space types a
// no-break space, Ctrl+Q inserts a comment; Ctrl+K, B, I, U switch strikethrough, bold,
// italic, single underline (at a bare caret for the text typed next, from the caret's own
// formatting); Ctrl+Shift+Period and Ctrl+Shift+Comma change the size by 2 points (the run
// properties at the caret must be known); the moves follow CaretCommands.h; cut copies the
// selection and deletes only what it copied; paste starts reading the clipboard off the
// window's thread (its edit is queued once the content came); Ctrl+Shift+C takes the
// formatting at the caret, Ctrl+Shift+V applies it; typed text takes the typing formatting;
// Tab, Backspace, Delete, Enter (Ctrl: page break, Shift: line break) edit at the caret.
DocumentStepsOutcome run_document_steps(DocumentKeyTargets);

// A command of the document's scope for the step list; false for one of another scope.
bool is_document_command(CommandId);

// The size the font-size keys give a run of `half_points` (nothing: no size set): 2 points up
// or down, 12 points from no size, never below 1 point.
enum class SizeStep : uint8_t {
    Larger,
    Smaller,
};
uint64_t stepped_font_size(std::optional<uint64_t> half_points, SizeStep);

}
