#pragma once

#include <optional>

namespace quarvel::platform {

// How many frames ago the window's back buffer was drawn, as the current context's drawable
// tells (GLX_EXT_buffer_age): 1 for the last frame, 0 for nothing known; nothing where the
// platform does not say. Needs the window's OpenGL context.
std::optional<unsigned> back_buffer_age();

// Whether the context draws with Mesa's software rasterizer on the X server, whose swap copies
// the back buffer to the window and leaves it as it was.
bool swap_keeps_back_buffer();

}
