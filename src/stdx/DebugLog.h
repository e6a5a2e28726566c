#pragma once

#include <functional>
#include <string_view>

// Developer diagnostics that users never see: written to standard error only when the
// environment variable QUARVEL_DEBUG is set. Never put secrets in them.
namespace quarvel::stdx {

void debug_log(std::string_view message);

// Sends debug messages to `sink` instead (tests read them); an empty sink restores the default.
using DebugLogSink = std::function<void(std::string_view)>;
void set_debug_log_sink(DebugLogSink sink);

}
