#pragma once

// The readers of GIF and WebP, still or animated, and the frames an animation keeps.

#include "pictures/Decode.h"

#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quarvel::pictures {

bool is_gif(std::string_view bytes);
bool is_webp(std::string_view bytes);

// Each frame composed on the picture's canvas and reduced to the side; an animation past the
// frame limits, the budget's pixels (each frame after the first costs its own and the
// canvas's) or its time plays the frames read before. Only a picture of no frame at all is an
// error.
stdx::ErrorOr<DecodedPicture> decode_gif(std::string_view bytes, uint32_t side, stdx::WorkBudget&, PictureLimits::Frames const&);
stdx::ErrorOr<DecodedPicture> decode_webp(std::string_view bytes, uint32_t side, stdx::WorkBudget&, PictureLimits::Frames const&);

// The size an image of `width` by `height` takes within `side`, aspect kept, never larger.
std::pair<int, int> within_side(int width, int height, uint32_t side);

// The frames of an animation as its canvas shows them, each reduced to the side.
class AnimationFrames {
public:
    AnimationFrames(int width, int height, uint32_t side, PictureLimits::Frames const& limits);

    // Keeps the canvas (RGBA, `width` by `height`) as the next frame; false when it was not
    // kept: past the limits (the first frame always is) or not scaled.
    bool add(uint8_t const* canvas, std::chrono::milliseconds delay);
    // Whether a further frame would pass the limits.
    bool full() const;
    bool empty() const { return m_picture.frames.empty(); }
    DecodedPicture take(uint32_t plays);

private:
    int m_width;
    int m_height;
    int m_shown_width;
    int m_shown_height;
    PictureLimits::Frames m_limits;
    uint64_t m_bytes { 0 };
    DecodedPicture m_picture;
};

}
