#include "rendering/tessellation/StrokeLine.h"

#include <cmath>

namespace quarvel::rendering {

namespace {

stdx::Color scaled(stdx::Color color, float factor)
{
    auto channel = [&](uint8_t value) { return static_cast<uint8_t>(std::lround(float(value) * factor)); };
    return stdx::Color { channel(color.r), channel(color.g), channel(color.b), channel(color.a) };
}

Vec2 along(Vec2 point, Vec2 direction, float distance)
{
    return Vec2 { point.x + direction.x * distance, point.y + direction.y * distance };
}

}

void stroke_line(Mesh& mesh, Vec2 start, Vec2 end, float width, stdx::Color color, float pixels_per_point)
{
    if (!(width > 0.0f) || color == stdx::Color {} || !(pixels_per_point > 0.0f))
        return;
    float dx = end.x - start.x;
    float dy = end.y - start.y;
    float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return;
    Vec2 direction { dx / length, dy / length };
    Vec2 normal { -direction.y, direction.x };
    float feathering = 1.0f / pixels_per_point;
    stdx::Color clear {};
    auto base = static_cast<uint32_t>(mesh.vertices.size());

    if (width <= feathering) {
        // Thin: a centre line in the scaled colour with a transparent vertex on either side.
        stdx::Color centre = scaled(color, width / feathering);
        for (Vec2 point : { start, end }) {
            mesh.add_vertex(along(point, normal, feathering), clear);
            mesh.add_vertex(point, centre);
            mesh.add_vertex(along(point, normal, -feathering), clear);
        }
        mesh.add_triangle(base + 0, base + 1, base + 3);
        mesh.add_triangle(base + 1, base + 3, base + 4);
        mesh.add_triangle(base + 1, base + 2, base + 4);
        mesh.add_triangle(base + 2, base + 4, base + 5);
        return;
    }

    // Thick: an opaque band of width - fringe between two fringes; the outer edge is pushed out
    // past both ends by the fringe so the ends fade too.
    float inner = 0.5f * (width - feathering);
    float outer = inner + feathering;
    Vec2 points[2] = { start, end };
    float extrude[2] = { -feathering, feathering };
    for (int i = 0; i < 2; ++i) {
        Vec2 point = points[i];
        Vec2 pushed = along(point, direction, extrude[i]);
        mesh.add_vertex(along(pushed, normal, outer), clear);
        mesh.add_vertex(along(point, normal, inner), color);
        mesh.add_vertex(along(point, normal, -inner), color);
        mesh.add_vertex(along(pushed, normal, -outer), clear);
    }
    // Along the line: outer fringe, band, other fringe.
    for (uint32_t k = 0; k < 3; ++k) {
        mesh.add_triangle(base + k, base + k + 1, base + 4 + k);
        mesh.add_triangle(base + k + 1, base + 4 + k, base + 4 + k + 1);
    }
    // Across each end.
    for (uint32_t e : { base, base + 4 }) {
        mesh.add_triangle(e + 0, e + 1, e + 2);
        mesh.add_triangle(e + 0, e + 2, e + 3);
    }
}

}
