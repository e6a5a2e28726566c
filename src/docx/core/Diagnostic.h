#pragma once

#include "stdx/Report.h"

#include <cstdint>
#include <vector>

namespace quarvel::docx {

// One structural problem noted while reading a part; reading goes on.
struct Diagnostic {
    // Offset where the XML reader's last reported error began (0 while none).
    uint64_t error_position { 0 };
    // Bytes of the part consumed when the problem was noted.
    uint64_t position { 0 };
    stdx::Report error;
};

using Diagnostics = std::vector<Diagnostic>;

// How an element is read whose bytes are those of an element of its kind read a little
// before (a run's properties as the run before had them): copied from that one, or read
// again. Both give the same records and notes; reading again is there to compare against.
enum class RepeatedElements : uint8_t {
    Copied,
    ReadAgain,
};

// What one opening of a package gathers.
struct ReadContext {
    RepeatedElements repeated_elements { RepeatedElements::Copied };
    std::vector<stdx::Report> errors;
    Diagnostics diagnostics;
    // Elements passed over for lying deeper than the nesting limit: content a save would lose.
    uint64_t skipped_deep_elements { 0 };
    // Elements copied from an earlier one with the same bytes (see RepeatedElements).
    uint64_t copied_elements { 0 };
};

}
