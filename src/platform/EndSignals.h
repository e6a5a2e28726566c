#pragma once

#include "stdx/ErrorOr.h"

#include <functional>
#include <memory>
#include <thread>

namespace quarvel::platform {

// The ends asked for from outside the program: SIGTERM (a kill, a shutdown) and SIGHUP (the
// session or its terminal gone). The handler only writes a byte to a pipe, which is all a
// signal handler may safely do; a thread of its own ("Signals") reads it and calls `on_end`
// there, once. SIGPIPE is ignored from then on. One at a time in a process.
class EndSignals {
public:
    static stdx::ErrorOr<std::unique_ptr<EndSignals>> install(std::function<void(int signal)> on_end);
    // The default handlers come back; the thread stops.
    ~EndSignals();
    EndSignals(EndSignals const&) = delete;
    EndSignals& operator=(EndSignals const&) = delete;

private:
    EndSignals() = default;
    void read_signals();

    int m_read { -1 };
    int m_write { -1 };
    std::function<void(int)> m_on_end;
    std::thread m_thread;
};

}
