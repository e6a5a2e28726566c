#pragma once

#include "stdx/Color.h"

#include <cstdint>

namespace quarvel::platform {

// The toolkit's packed colour (straight alpha) of a premultiplied colour.
uint32_t toolkit_color(stdx::Color);

// An opaque colour from 0xRRGGBB.
constexpr stdx::Color opaque(uint32_t rgb)
{
    return { static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255 };
}

}
