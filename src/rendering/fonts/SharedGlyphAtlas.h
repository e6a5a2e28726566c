#pragma once

#include "rendering/fonts/GlyphAtlas.h"

#include <mutex>

namespace quarvel::rendering {

// The atlas of a font set with its mutex, shared by the set and its sized faces.
struct SharedGlyphAtlas {
    SharedGlyphAtlas(uint32_t width, uint32_t height)
        : atlas(width, height)
    {
    }

    std::mutex mutex;
    GlyphAtlas atlas;
};

}
