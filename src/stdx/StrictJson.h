#pragma once

#include "stdx/ErrorOr.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {

// Reads one JSON value strictly: only white space may follow it, no object may name a member
// twice, and nesting deeper than `max_depth` is refused. The report names the fault.
class StrictJson {
public:
    static constexpr size_t default_max_depth = 256;

    static ErrorOr<nlohmann::json> parse(std::string_view text, size_t max_depth = default_max_depth);

    // As much of a damaged text as still reads: bytes that are not UTF-8 read as U+FFFD, a
    // member named twice keeps its first value, values nested deeper than `max_depth` are left
    // out, and where the text stops making sense the value ends, with what was read so far.
    // `faults` gets one line for each thing passed over.
    static nlohmann::json parse_partial(std::string_view text, std::vector<std::string>& faults, size_t max_depth = default_max_depth);
};

}
