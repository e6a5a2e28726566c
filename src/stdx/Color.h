#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::stdx {

// A 32-bit colour whose red, green and blue channels are premultiplied by alpha.
struct Color {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    uint8_t a { 0 };

    bool operator==(Color const&) const = default;
};

// "#rrggbbaa", lower case, with the channels unmultiplied.
std::string color_to_hex(Color color);

// Reads "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (either case) into a premultiplied colour.
// The first digit may be a "+" sign, which reads as a leading 0. Every failure is "invalid hex".
ErrorOr<Color> color_from_hex(std::string_view text);

// round(channel * alpha / 255).
uint8_t premultiply_channel(uint8_t channel, uint8_t alpha);

// The inverse in single precision, saturating at 255; alpha 0 and 255 return the channel as is.
uint8_t unmultiply_channel(uint8_t channel, uint8_t alpha);

}
