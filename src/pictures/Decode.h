#pragma once

#include "platform/RgbaImage.h"
#include "stdx/ErrorOr.h"
#include "stdx/WorkBudget.h"

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarvel::pictures {

// What one picture may cost to decode. A decode past any of these stops, and the picture is
// shown as refused rather than as unreadable.
struct PictureLimits {
    // Encoded bytes above this are not decoded.
    uint64_t max_bytes { 64u << 20 };
    // Nesting: an SVG's elements (through its <use> references), a metafile's saved states.
    uint32_t max_depth { 256 };
    // Records drawn: a metafile's records, an SVG's elements with every reference expanded,
    // the drawing calls MuPDF makes.
    uint64_t max_records { 100'000 };
    // Points of a metafile's lines, polygons and curves, in all; and the length they outline,
    // in the pixels they are drawn with (a rasteriser's work grows with it: two million
    // pixels take it about a second).
    uint64_t max_points { 500'000 };
    uint64_t max_outline { 2'000'000 };
    // Pixels decoded: of the picture, of every bitmap a drawing holds, in all.
    uint64_t max_pixels { 1u << 25 };
    // Wall time of one decode; zero for none. A picture past it shows its placeholder well
    // within two seconds of being shown.
    std::chrono::milliseconds max_time { 1250 };
    // Of an animation: the frames kept and the bytes they hold together (at the side they are
    // decoded at). Past either, the animation plays the frames before.
    struct Frames {
        uint32_t count { 1000 };
        uint64_t bytes { 64u << 20 };
    } frames;
};

// The budget of one decode within the limits, its time counted from now.
stdx::WorkBudget::Limits budget_limits(PictureLimits const&);

// One frame of a decoded picture with how long it stays; a still picture has one.
struct PictureFrame {
    platform::RgbaImage image;
    std::chrono::milliseconds delay { 0 };
};

// A frame delay as browsers show it: delays under 20 ms (zero, say) are 100 ms.
std::chrono::milliseconds shown_delay(std::chrono::milliseconds);

struct DecodedPicture {
    std::vector<PictureFrame> frames;
    // How often an animation plays through; zero for without end.
    uint32_t plays { 0 };
    // The picture's own proportions: its pixels, or a drawing's frame in points. The frames
    // may be smaller (decoded at the size they are shown).
    uint32_t width { 0 };
    uint32_t height { 0 };
};

// How the drawings that cannot be stopped from inside are made: libwmf's (which need not end)
// and MuPDF's (one fill of a long outline, one image of JPEG 2000, runs to its end): in a child
// process that is killed when the budget's time or stop comes, or in this process (fuzzing).
enum class Isolation : uint8_t {
    ChildProcess,
    InProcess,
};

// Decodes a picture for a box of `side` pixels (its longest side): stb_image for the common
// formats, giflib and libwebp for GIF and WebP (each frame of an animation), libwmf for Windows metafiles, our reader for enhanced ones, MuPDF for the rest
// (TIFF, SVG, JPEG 2000...). Drawings are drawn to the side; images are reduced to it, never
// enlarged. Every reader spends from the budget and stops past it; the budget then tells
// which limit was passed.
stdx::ErrorOr<DecodedPicture> decode_picture(std::string_view bytes, uint32_t side, stdx::WorkBudget&, Isolation = Isolation::ChildProcess,
    PictureLimits::Frames const& = {});

// The same within `limits`, on a budget of its own.
stdx::ErrorOr<DecodedPicture> decode_picture(std::string_view bytes, uint32_t side, PictureLimits const& limits = {}, Isolation = Isolation::ChildProcess);

// The image scaled down, aspect kept, so that neither side exceeds `max_side`; as it is when it
// fits or `max_side` is 0.
stdx::ErrorOr<platform::RgbaImage> fit_within_side(platform::RgbaImage, uint32_t max_side);

}
