#pragma once

#include <chrono>
#include <cstddef>

namespace quarvel::app {

// The bytes that the page textures of every kind (pictures of PDF pages, painted pages of
// documents) take together, and how many they may take; each store frees its own least
// recently shown to stay within it.
struct TextureBudget {
    static constexpr size_t default_limit = size_t(160) << 20;

    size_t limit { default_limit };
    size_t used { 0 };
};

// A page texture not shown for this long is freed, whatever room is left.
inline constexpr std::chrono::seconds texture_kept_unshown { 20 };

}
