#pragma once

#include <span>

// Font files built into the program (see CMakeLists.txt).
namespace quarvel::platform::embedded {

std::span<unsigned char const> noto_sans_regular();
std::span<unsigned char const> material_icons();

}
