#pragma once

namespace quarvel::platform {

// What the interface asks of its window; the bar's buttons and drag area call these.
class WindowCommands {
public:
    virtual ~WindowCommands() = default;

    virtual void request_close() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual bool is_maximized() const = 0;
    // Moves the window with the pointer until the primary button is released.
    virtual void begin_drag_move() = 0;
};

}
