#pragma once

// GIF and WebP pictures, still and animated, encoded in the tests with giflib and libwebp;
// and the lying ones hostile writers make, built byte by byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::test {

struct Rgb {
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
    bool operator==(Rgb const&) const = default;
};

inline constexpr Rgb red_rgb { 255, 0, 0 };
inline constexpr Rgb green_rgb { 0, 255, 0 };
inline constexpr Rgb blue_rgb { 0, 0, 255 };

// One frame of a test animation: a solid colour over its rectangle (the whole canvas when its
// width is 0), shown `delay_ms` (a GIF keeps it in hundredths).
struct SolidFrame {
    Rgb colour;
    uint32_t delay_ms { 100 };
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
    // A GIF's disposal once shown: 0 or 1 left, 2 cleared, 3 the canvas before restored.
    int disposal { 0 };
};

// A GIF of the frames on a logical screen of `width` by `height`, written by giflib; `loops`
// as its looping extension says (0: without end), none: no such extension.
std::string animated_gif(int width, int height, std::vector<SolidFrame> const& frames, std::optional<uint16_t> loops = 0);
// A GIF of `count` red frames of one pixel, each of no or a tiny delay (under 20 ms), looping,
// on a screen of `side` by `side` (each frame a pixel further along it).
std::string gif_of_many_frames(size_t count, uint16_t side = 1);
// A GIF whose only frame says it is `width` by `height` and holds the data of one pixel.
std::string gif_frame_larger_than_its_data(uint16_t width, uint16_t height);

// A lossless WebP of one colour, written by libwebp.
std::string webp_still(int width, int height, Rgb colour);
// An animated WebP of the frames on a canvas of `width` by `height` (each frame over the
// whole canvas), written by libwebp's animation encoder; `loops` 0 plays without end.
std::string animated_webp(int width, int height, std::vector<SolidFrame> const& frames, uint16_t loops = 0);
// An animated WebP whose canvas header says `width` by `height` around frames of 4 by 4.
std::string webp_with_canvas(uint32_t width, uint32_t height);
// An animated WebP of `count` red frames of one pixel, each of no or a tiny duration, on a
// canvas of `side` by `side` (each frame two pixels further along it).
std::string webp_of_many_frames(size_t count, uint32_t side = 1);

}
