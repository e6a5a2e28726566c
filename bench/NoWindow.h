#pragma once

#include "platform/WindowCommands.h"

// The window commands of the benchmarks, which run the interface without a window.
class NoWindow final : public quarvel::platform::WindowCommands {
public:
    void request_close() override { }
    void minimize() override { }
    void maximize() override { }
    void restore() override { }
    bool is_maximized() const override { return false; }
    void begin_drag_move() override { }
};
