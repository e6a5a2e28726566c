/*
 * Logs the first mark of each phase with the time since the first call, until the closing phase
 * turns marking off.
 */
#include "stdx/StartupMarks.h"

#include "stdx/DebugLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace quarvel::stdx {

namespace {

// Start-up ends with the whole document shown: later marks cost a load.
std::atomic<bool> finished { false };

}

void startup_mark(std::string_view phase)
{
    if (finished.load(std::memory_order_relaxed))
        return;
    static std::mutex mutex;
    static std::vector<std::string> marked;
    // Set by the first call before its own time is read, so elapsed is never negative.
    static auto const origin = std::chrono::steady_clock::now();
    auto const elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
    {
        std::lock_guard lock(mutex);
        if (std::find(marked.begin(), marked.end(), phase) != marked.end())
            return;
        // Kept as a string of its own, since the view's text may be gone by the next call.
        marked.emplace_back(phase);
    }
    if (phase == "whole document shown")
        finished = true;
    char at[32];
    std::snprintf(at, sizeof at, " at %.1f ms", elapsed);
    debug_log("start-up: " + std::string(phase) + at);
}

}
