/*
 * Hands each debug message to an installed sink, or else to standard error if enabled; one mutex
 * guards both the sink and its calls.
 */
#include "stdx/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace quarvel::stdx {

namespace {

std::mutex& sink_mutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugLogSink& sink()
{
    static DebugLogSink current;
    return current;
}

}

void debug_log(std::string_view message)
{
    std::lock_guard lock(sink_mutex());
    if (sink()) {
        // Runs with the mutex held, so a sink must not call back into this log.
        sink()(message);
        return;
    }
    // Read once, at the first message that finds no sink.
    static bool const enabled = std::getenv("QUARVEL_DEBUG") != nullptr;
    if (enabled)
        std::fprintf(stderr, "quarvel: %.*s\n", static_cast<int>(message.size()), message.data());
}

void set_debug_log_sink(DebugLogSink new_sink)
{
    std::lock_guard lock(sink_mutex());
    sink() = std::move(new_sink);
}

}
