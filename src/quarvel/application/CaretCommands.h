#pragma once

#include "document/OpenDocument.h"

#include <cstdint>
#include <optional>

namespace quarvel::app {

// The caret commands, one byte each; the document steps of the moves, undo and redo run them
// (DocumentKeys.h). A byte that names none of them runs as Left.
enum class CaretCommand : uint8_t {
    Left = 0,
    WordLeft = 1,
    Right = 2,
    WordRight = 3,
    LineUp = 4,
    PreviousBlockStart = 5,
    LineDown = 6,
    NextBlockStart = 7,
    LineStart = 8,
    LineEnd = 9,
    StoryEnd = 10,
    DocumentStart = 11,
    Undo = 12,
    Redo = 13,
};

// One command on a document whose lock the caller holds. Moves follow the canvas's lines,
// words and blocks, and the selection follows the caret (extended while Shift is held); Left
// and Right collapse a selection to its nearer end. Undo and Redo put back a state of the
// history and leave the canvas empty until the layout is built from it.
void run_caret_command(document::OpenDocument&, CaretCommand);

// The start of the caret's story, where walks over its elements or blocks begin: section 0 for
// the body, the caret's own section for a header or footer.
cursor::Cursor story_start(cursor::Cursor const& caret);

}
