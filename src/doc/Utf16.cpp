/*
 * Narrows the span to the units wanted, whole pairs only and optionally up to the first zero unit,
 * then leaves the conversion itself to stdx.
 */
#include "doc/Utf16.h"

#include "stdx/Utf8.h"

namespace quarvel::doc {

std::string utf16_to_utf8(ByteSpan units, StopAtZero stop)
{
    size_t count = units.size() / 2;
    if (stop == StopAtZero::Yes) {
        ByteReader reader(units);
        for (size_t i = 0; i < count; ++i) {
            if (reader.u16le_at(2 * i) == 0) {
                count = i;
                break;
            }
        }
    }
    return stdx::utf16_to_utf8(std::string_view(reinterpret_cast<char const*>(units.data()), 2 * count), stdx::ByteOrder::LittleEndian);
}

}
