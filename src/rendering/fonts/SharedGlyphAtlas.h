#pragma once

#include "rendering/fonts/GlyphAtlas.h"
#include "rendering/text/CoverageCurve.h"

#include <mutex>

namespace quarvel::rendering {

// The atlas of a font set with its mutex, shared by the set and its sized faces; its glyphs
// are drawn with the coverage curve of one display mode.
struct SharedGlyphAtlas {
    SharedGlyphAtlas(uint32_t width, uint32_t height, DarkMode curve)
        : curve(curve)
        , atlas(width, height)
    {
    }

    DarkMode const curve;
    std::mutex mutex;
    GlyphAtlas atlas;
};

}
