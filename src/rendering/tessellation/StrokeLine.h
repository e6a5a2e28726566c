#pragma once

#include "rendering/Geometry.h"
#include "rendering/tessellation/Mesh.h"
#include "stdx/Color.h"

namespace quarvel::rendering {

// Adds an antialiased straight line from `start` to `end`, centred on the path, with a fringe
// of 1 / pixels_per_point that fades to transparent (the ends included). Lines no wider than
// the fringe are drawn as a fringe with the colour scaled by width / fringe. A width that is
// not positive, a fully transparent colour or a zero-length line adds nothing.
void stroke_line(Mesh& mesh, Vec2 start, Vec2 end, float width, stdx::Color color, float pixels_per_point);

}
