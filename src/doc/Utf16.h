#pragma once

#include "doc/LittleEndian.h"

#include <string>

namespace quarvel::doc {

// Appends little-endian UTF-16 units as UTF-8, stopping at a unit of 0 when `stop_at_zero`;
// a surrogate pair is joined, an unpaired surrogate gives U+FFFD.
enum class StopAtZero : bool {
    No,
    Yes,
};
void append_utf16(std::string& out, ByteSpan units, StopAtZero = StopAtZero::Yes);

inline std::string utf16_to_utf8(ByteSpan units, StopAtZero stop = StopAtZero::Yes)
{
    std::string out;
    append_utf16(out, units, stop);
    return out;
}

}
