/*
 * Draws a turning arc from ImGui's clock alone, so no state is kept between frames.
 */
#include "quarvel/uis/Spinner.h"

#include <imgui.h>
#include <numbers>

namespace quarvel::app {

void spinner(float points, uint32_t color)
{
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(points, points));
    // The inset leaves room for the stroke: at 16 points, radius 7 plus half of the 2-point stroke
    // reaches 8.
    float const radius = points / 2 - 1;
    ImVec2 const centre(origin.x + points / 2, origin.y + points / 2);
    float const start = static_cast<float>(ImGui::GetTime()) * 2 * std::numbers::pi_v<float>;
    auto* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(centre, radius, start, start + 1.5f * std::numbers::pi_v<float>, 16);
    draw->PathStroke(color, 0, points / 8);
}

}
