#pragma once

#include "stdx/ErrorOr.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace quarvel::app {

// Reads one JSON value strictly: only white space may follow it, no object may name a member
// twice, and nesting deeper than `max_depth` is refused. The report names the fault.
class StrictJson {
public:
    static constexpr size_t default_max_depth = 256;

    static stdx::ErrorOr<nlohmann::json> parse(std::string_view text, size_t max_depth = default_max_depth);
};

}
