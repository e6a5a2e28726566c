#pragma once

#include <span>

// Images built into the program (see CMakeLists.txt).
namespace quarvel::app::embedded {

// The product logo, 128 x 128, grey with alpha.
std::span<unsigned char const> logo_grayscale();
// The window's icon, 128 x 128 RGBA.
std::span<unsigned char const> window_icon();

}
