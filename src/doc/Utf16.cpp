#include "doc/Utf16.h"

#include "stdx/Utf8.h"

namespace quarvel::doc {

void append_utf16(std::string& out, ByteSpan units, StopAtZero stop)
{
    size_t count = units.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        char32_t unit = le16(units, 2 * i);
        if (unit == 0 && stop == StopAtZero::Yes)
            return;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            char32_t low = le16(units, 2 * i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                stdx::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // append_utf8 gives U+FFFD for an unpaired surrogate.
        stdx::append_utf8(out, unit);
    }
}

}
