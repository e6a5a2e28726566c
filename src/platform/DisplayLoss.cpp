#include "platform/DisplayLoss.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <mutex>
#include <vector>

namespace quarvel::platform {

namespace {

struct LossState {
    std::mutex mutex;
    std::function<void(bool)> handler;
    std::vector<void const*> surviving;
};

LossState& loss_state()
{
    static LossState state;
    return state;
}

// Xlib calls this, then the connection's exit handler: the default one ends the process.
int on_connection_lost(Display* display)
{
    std::function<void(bool)> handler;
    bool ends_process = true;
    {
        auto& state = loss_state();
        std::lock_guard lock(state.mutex);
        handler = state.handler;
        ends_process = std::find(state.surviving.begin(), state.surviving.end(), display) == state.surviving.end();
    }
    if (handler)
        handler(ends_process);
    return 0;
}

}

void DisplayLoss::install()
{
    XSetIOErrorHandler(on_connection_lost);
}

void DisplayLoss::set_handler(std::function<void(bool)> handler)
{
    auto& state = loss_state();
    std::lock_guard lock(state.mutex);
    state.handler = std::move(handler);
}

void DisplayLoss::survives(void const* display)
{
    auto& state = loss_state();
    std::lock_guard lock(state.mutex);
    state.surviving.push_back(display);
}

void DisplayLoss::forget(void const* display)
{
    auto& state = loss_state();
    std::lock_guard lock(state.mutex);
    std::erase(state.surviving, display);
}

}
