#pragma once

#include "cursor/Cursor.h"

namespace quarvel::cursor {

// The selection an open document keeps beside its caret: its two ends in the order they were
// made, the document view's drag flags, and whether a range is selected.
struct Selection {
    Cursor primary;
    Cursor secondary;
    bool dragging { false };
    bool expanding { false };
    bool active { false };

    bool operator==(Selection const&) const = default;
};

}
