#pragma once

#include "platform/FrameDamage.h"

#include <cstdint>
#include <vector>

struct ImDrawData;

namespace quarvel::platform {

// Draws `frame` into the bound framebuffer (`height` device pixels high) in `parts` only (device
// pixels from the top-left corner of the frame's display): each is filled with `clear` and drawn
// with every clip rectangle narrowed to it. The frame's clip rectangles are left as they were.
void draw_in_parts(ImDrawData& frame, std::vector<DamageRect> const& parts, int height, float const (&clear)[4]);

// Draws the toolkit's frames again only in the parts that changed (FrameDamage). Where the
// window's back buffer holds the last frame after a swap (its age is 1, or the swap copies it),
// the parts are drawn into it; elsewhere into a framebuffer of its own that keeps the last frame,
// copied whole to the back buffer; without framebuffers every frame is drawn whole. Needs the
// window's OpenGL context; main thread only.
class PartialFrames {
public:
    PartialFrames() = default;
    ~PartialFrames();
    PartialFrames(PartialFrames const&) = delete;
    PartialFrames& operator=(PartialFrames const&) = delete;

    // Draws `frame` (its clip rectangles snapped to whole pixels) on a background of `fill`
    // into the back buffer of `width` x `height` device pixels.
    void draw(ImDrawData& frame, int width, int height, float const (&fill)[3]);

    // The next frame is drawn whole.
    void draw_whole_next() { m_damage.forget(); }
    // Device pixels drawn again by the last frame, and by all since the start.
    uint64_t last_pixels() const { return m_last_pixels; }
    uint64_t total_pixels() const { return m_total_pixels; }

private:
    bool ready(int width, int height);

    enum class Target : uint8_t {
        Unknown,
        // The back buffer, which keeps the last frame (or says when it does not).
        BackBuffer,
        // A framebuffer of its own, copied to the back buffer.
        Kept,
    };
    Target m_target { Target::Unknown };
    bool m_age_told { false };

    FrameDamage m_damage;
    uint32_t m_framebuffer { 0 };
    uint32_t m_colour { 0 };
    int m_width { 0 };
    int m_height { 0 };
    bool m_failed { false };
    // Counts the pixels of the parts a frame drew.
    void drew(std::vector<DamageRect> const&);
    uint64_t m_last_pixels { 0 };
    uint64_t m_total_pixels { 0 };
};

}
