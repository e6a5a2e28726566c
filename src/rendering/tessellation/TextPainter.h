#pragma once

#include "rendering/Device.h"
#include "rendering/text/LaidOutText.h"

namespace quarvel::rendering {

// Paints the rows of a laid-out text, each tessellated now, with the glyph atlas texture,
// moved by `origin`.
// Rows without triangles are passed over.
class TextPainter {
public:
    static void paint(Device& device, LaidOutText const& text, Vec2 origin, TextureId atlas);
};

}
