#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel::app {

// The program's version: the CMake project version, its one source.
std::string_view program_version();

// What the build recorded of itself when it was configured.
struct BuildInfo {
    std::string_view version;
    // Seconds since 1970-01-01 UTC.
    int64_t build_time { 0 };
    // The 40 hexadecimal digits of the source commit; empty outside a git checkout.
    std::string_view source_commit;
    // The compiler's target triple ("x86_64-linux-gnu").
    std::string_view target;
    // The compiler's version line.
    std::string_view compiler;
};

BuildInfo build_info();

}
