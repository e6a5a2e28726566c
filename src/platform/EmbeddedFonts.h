#pragma once

#include <span>

// Font files built into the program (see CMakeLists.txt).
namespace quarvel::platform::embedded {

std::span<unsigned char const> noto_sans_regular();
// The arrows and mathematical operators Noto Sans lacks.
std::span<unsigned char const> noto_sans_math();
std::span<unsigned char const> material_icons();

}
