#pragma once

namespace quarvel::app {

class Application;

// Once a frame, before the queued edits: a paste whose reads ended queues its edit, or the
// status bar says why nothing was pasted (a cancelled paste as a notice, anything else as a
// failure). Nothing is queued then: the document stays unchanged and unmarked.
void settle_paste(Application&);

}
