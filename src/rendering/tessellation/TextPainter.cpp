/*
 * Tessellates the whole text afresh on each call, then issues one device fill per row that has
 * triangles.
 */
#include "rendering/tessellation/TextPainter.h"

#include "rendering/tessellation/RowTessellator.h"

namespace quarvel::rendering {

void TextPainter::paint(Device& device, LaidOutText const& text, Vec2 origin, TextureId atlas)
{
    for (auto const& row : RowTessellator::tessellate(text)) {
        if (!row.mesh.indices.empty())
            device.fill_mesh(row.mesh, atlas, origin);
    }
}

}
