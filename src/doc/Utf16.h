#pragma once

#include "doc/Bytes.h"

#include <string>

namespace quarvel::doc {

enum class StopAtZero : bool {
    No,
    Yes,
};

// Little-endian UTF-16 units as UTF-8 (as stdx::utf16_to_utf8 reads them), ending before a unit
// of 0 when `stop` says so; a last odd byte is no unit.
std::string utf16_to_utf8(ByteSpan units, StopAtZero stop = StopAtZero::Yes);

}
