#pragma once

#include "document/OpenDocument.h"

#include <functional>
#include <span>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {

// Keeps the editor's formatting at the caret current, once a frame: for the focused document
// among `documents`, the run properties kept for the caret go when the caret left their place;
// when it has a layout past its empty state and the last computation was for another document,
// or its caret moved or it changed (an edit, undo or redo) since, the formatting at the caret
// becomes the editor's formatting and its run properties the editor's run properties at the
// caret (what the font-size keys start from).
// Each document is read under its read lock. `focused` tells the documents with the focus.
void refresh_caret_formatting(document::Editor&, std::span<document::DocumentHandle const> documents, std::function<bool(document::DocumentHandle const&)> const& focused);

}
