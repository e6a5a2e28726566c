#include "rendering/tessellation/TextPainter.h"

namespace quarvel::rendering {

void TextPainter::paint(Device& device, LaidOutText const& text, Vec2 origin, TextureId atlas)
{
    for (auto const& row : text.rows) {
        if (!row.mesh.mesh.indices.empty())
            device.fill_mesh(row.mesh.mesh, atlas, origin);
    }
}

}
