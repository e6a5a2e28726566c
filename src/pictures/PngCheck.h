#pragma once

#include "stdx/ErrorOr.h"
#include "stdx/WorkBudget.h"

#include <string_view>

namespace quarvel::pictures {

// Whether the bytes begin with the PNG signature.
bool is_png(std::string_view bytes);

// Checks a PNG before stb_image reads it: every chunk within the file (stb_image grows its buffer
// by a chunk's stated length before it reads it), and its image data inflating to no more than
// its header's size needs (stb_image inflates as long as the stream goes). Spends the pixels.
stdx::ErrorOr<void> check_png(std::string_view bytes, stdx::WorkBudget&);

}
