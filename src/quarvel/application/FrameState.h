#pragma once

#include "rendering/MonotonicTime.h"

#include <cstddef>

namespace quarvel::app {

// What the frame loop keeps from one frame to the next: one part of the application.
struct FrameState {
    // The density of this frame's document glyphs.
    float pixels_per_point { 1.0f };
    rendering::MonotonicTime started_at {};
    // The last pass was discarded for a new font: the next one is shown whatever it loads.
    bool discarded_pass { false };
    // The panes drawn in the last frame: when a pane came or went they take their shares for
    // one frame.
    size_t drawn_panes { 0 };
};

}
