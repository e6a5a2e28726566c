#pragma once

#include "quarvel/DocumentManager.h"
#include "document/OpenDocument.h"
#include "quarvel/FrameCommands.h"
#include "stdx/ErrorOr.h"

#include <functional>
#include <string>
#include <vector>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

struct PanelTargets;

// What a revert did besides putting the document back.
enum class RevertOutcome : uint8_t {
    // The document has no history: nothing was restored and the file is left alone.
    NothingRestored,
    // Restored and written over its file, after a backup of the file.
    Written,
    // Restored in memory only: the document may not be written over its file (read-only,
    // locked, a PDF, converted, from a .zip library, or without a file). It shows unsaved
    // changes when its file holds something else.
    NotWritable,
    // Restored, but the file changed on disk since it was read: the frame's save step asks
    // before writing over it.
    ChangedOnDisk,
};

struct RevertOptions {
    // Backs up the file before it is written over; backup_document when empty.
    std::function<stdx::ErrorOr<void>(std::string const& path)> backup;
    // Passed to the save (tests make the write fail).
    document::SaveOptions save;
};

// Puts the document back to its history's base: the model, a new history from the same base,
// the caret at the start of the body without a selection, the layout rebuilt. Only a restored
// document that may be written over its file is written, through the atomic save and after a
// backup of the file; a failed backup or save leaves the file alone, the document reverted in
// memory and marked unsaved, and is the error.
stdx::ErrorOr<RevertOutcome> revert_document(document::DocumentHandle const&, FrameCommands&, RevertOptions const& = {});

// One row of the Redliner: the note icon (red for a read-only document, else blue) and the
// document's name, selected while the document has the focus. True when the label was
// activated (a primary click or the keyboard); the label is the last item drawn, for the
// caller's menu.
bool redliner_document_row(document::OpenDocument const&, bool focused, platform::InterfaceFonts const&);

// The row's context menu, inside the open pop-up: Redline and Revert. Revert asks through the
// in-app OK/Cancel dialog first; without dialogs it does nothing.
void redlining_context_menu(PanelTargets const&, document::DocumentHandle const&, platform::InterfaceFonts const&);

// Redline: the document against its history's base (itself without one), built on a worker,
// then filed as a new document and moved one pane to the right; nothing when it failed, with
// the reason among the targets' errors.
void redline_to_the_right(PanelTargets const&, document::DocumentHandle const&);

// Revert once the user said OK: errors reach the status bar.
void revert_and_report(PanelTargets const&, document::DocumentHandle const&);

}
