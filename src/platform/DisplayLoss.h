#pragma once

#include <functional>

namespace quarvel::platform {

// Xlib ends the process when a connection to the X server breaks (the server went away, the
// session with it). Before it does, the handler set here runs on the thread that met the
// break, told whether the process ends with it: a connection that survives its loss (the
// pasteboard's own) does not end it. One handler for the process.
class DisplayLoss {
public:
    // Puts our handler in Xlib's place; the window and the pasteboard call it when they open
    // their connections.
    static void install();
    static void set_handler(std::function<void(bool ends_process)>);
    // A connection whose loss Xlib is told to survive; forgotten when it closes.
    static void survives(void const* display);
    static void forget(void const* display);
};

}
