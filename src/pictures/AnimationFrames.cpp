/*
 * Collects the frames of one animation at display size while a decoder paints them one after
 * another on a canvas of fixed size. The constructor settles the shown size once, add() copies or
 * scales each canvas to it, and full() weighs the frames kept so far against the count and byte
 * limits. take() moves the result out, so it comes last.
 */
#include "pictures/Animations.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <stb_image_resize.h>

namespace quarvel::pictures {

std::pair<int, int> within_side(int width, int height, uint32_t side)
{
    // A side of 1000 turns 4000 by 3000 into 1000 by 750. A side of 100 turns 5000 by 2 into 100
    // by 1, because the clamp lifts a height that rounds down to zero.
    int const longest = std::max(width, height);
    if (side == 0 || longest <= int(std::min<uint32_t>(side, INT_MAX)))
        return { width, height };
    double const scale = double(side) / double(longest);
    return { std::clamp(int(std::floor(width * scale)), 1, int(side)), std::clamp(int(std::floor(height * scale)), 1, int(side)) };
}

std::chrono::milliseconds shown_delay(std::chrono::milliseconds delay)
{
    return delay < std::chrono::milliseconds(20) ? std::chrono::milliseconds(100) : delay;
}

AnimationFrames::AnimationFrames(int width, int height, uint32_t side, PictureLimits::Frames const& limits)
    : m_width(width)
    , m_height(height)
    , m_limits(limits)
{
    std::tie(m_shown_width, m_shown_height) = within_side(width, height, side);
    m_picture.width = uint32_t(width);
    m_picture.height = uint32_t(height);
}

bool AnimationFrames::full() const
{
    uint64_t const frame = uint64_t(m_shown_width) * uint64_t(m_shown_height) * 4;
    return !empty() && (m_picture.frames.size() >= m_limits.count || m_bytes + frame > m_limits.bytes);
}

bool AnimationFrames::add(uint8_t const* canvas, std::chrono::milliseconds delay)
{
    if (full())
        return false;
    platform::RgbaImage image;
    image.width = m_shown_width;
    image.height = m_shown_height;
    size_t const bytes = size_t(m_shown_width) * size_t(m_shown_height) * 4;
    if (m_shown_width == m_width && m_shown_height == m_height)
        image.pixels.assign(canvas, canvas + bytes);
    else {
        image.pixels.resize(bytes);
        if (!stbir_resize_uint8(canvas, m_width, m_height, 0, image.pixels.data(), m_shown_width, m_shown_height, 0, 4))
            return false;
    }
    // Counted only once the frame is ready, so a failed scaling uses up none of the byte limit.
    m_bytes += bytes;
    m_picture.frames.push_back({ std::move(image), delay });
    return true;
}

DecodedPicture AnimationFrames::take(uint32_t plays)
{
    m_picture.plays = plays;
    m_bytes = 0;
    return std::move(m_picture);
}

}
