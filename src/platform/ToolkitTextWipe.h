#pragma once

namespace quarvel::platform {

// The toolkit keeps the text being edited, its text before the edit and its undo records in
// its one text-edit state: all of it is overwritten with zeros and the state let go, so that a
// typed secret does not stay in memory. Nothing without a toolkit context.
void wipe_toolkit_text();

}
