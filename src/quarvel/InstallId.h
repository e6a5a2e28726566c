#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::app {

struct TimeStamp {
    int64_t seconds { 0 };
    uint32_t nanoseconds { 0 };
};

// What the anonymous id of an installation is made from.
struct InstallIdInputs {
    std::string_view version;
    // The running executable's modification time; zero when unreadable.
    TimeStamp executable_modified;
    TimeStamp now;
    std::string_view platform;
    TimeStamp now_again;
    uint32_t process_id { 0 };
    // The pointer as the toolkit holds it; zero before any input.
    float pointer_x { 0 };
    float pointer_y { 0 };
};

class InstallId {
public:
    // Sixteen lower-case hexadecimal digits: SipHash-1-3 (keys 0) of the inputs in order, texts
    // as their bytes and a 0xFF byte, numbers little-endian, floats by their bit patterns.
    static std::string compute(InstallIdInputs const&);

    // The inputs of this process at this moment.
    static InstallIdInputs gather(std::optional<std::pair<float, float>> pointer);
};

}
