#pragma once

#include "rendering/MonotonicTime.h"

#include <optional>
#include <string>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {

class Application;

// The status bar's word on a paste that waits for the clipboard: after a moment, that the
// clipboard is being read, with what came so far and that Escape cancels it; nothing before
// that, nor when no paste waits.
std::optional<std::string> paste_progress_text(document::Editor const&, rendering::MonotonicTime now);

// Once a frame, before the queued edits: a paste whose reads ended queues its edit, or the
// status bar says why nothing was pasted (a cancelled paste as a notice, anything else as a
// failure). Nothing is queued then: the document stays unchanged and unmarked.
void settle_paste(Application&);

}
