#pragma once

#include "rendering/Device.h"
#include "rendering/text/LaidOutText.h"

namespace quarvel::rendering {

// Paints the row meshes of a laid-out text with the glyph atlas texture, moved by `origin`.
// Rows without triangles are passed over.
class TextPainter {
public:
    static void paint(Device& device, LaidOutText const& text, Vec2 origin, TextureId atlas);
};

}
