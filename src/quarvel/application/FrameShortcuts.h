#pragma once

#include "platform/InputQueue.h"
#include "quarvel/ShortcutTargets.h"

#include <optional>
#include <string>

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::app {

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

// The frame's keys, text and zoom gestures, run only while no modal dialog and no pop-up of the
// toolkit is open, one event at a time in the order they came, taken from the queue; a key that
// gives the menu bar the keyboard (the targets' menu_entry) is left as the next, with the rest.
// Escape first gives up a paste that waits for the clipboard. A pinch over the pages zooms by
// its factor and takes the whole frame. Otherwise each key press: while the find bar is open,
// its keys (Escape closes it; in its field Shift+Enter and Enter go to the previous and next
// match, or replace and go on when it shows a replacement); else the command the table
// (Commands.def) gives its chord, matched whole: a window command acts at once, a document
// command and typed text become steps for the focused document (DocumentKeys.h) while its
// canvas has the keyboard and no text field does. The wheel with Ctrl held and trackpad zoom
// events zoom at the pointer. Zoom stays within 0.1 and 4.
//
// The window's commands that the application carries out (a dialog, a new document, Save As,
// closing the tab) run at their turn through the targets' runner; once one leaves a dialog or
// a question holding the input, the frame's later events are its and none is taken here.
// Ctrl+S never writes: it asks for the focused document's save, which the frame's save step
// carries out once, or for Save As when Save may not write over the file.
struct ShortcutsTaken {
    // The keys gave the focused document steps: the caret blink starts again.
    bool document_steps { false };
};
ShortcutsTaken handle_frame_shortcuts(ShortcutTargets, platform::InputQueue&, ShortcutFrame const&);

}
