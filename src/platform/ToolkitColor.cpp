/*
 * Divides alpha back out of each colour channel and packs the result with alpha unchanged.
 */
#include "platform/ToolkitColor.h"

#include <imgui.h>

namespace quarvel::platform {

uint32_t toolkit_color(stdx::Color color)
{
    auto straight = [&](uint8_t channel) -> ImU32 { return stdx::unmultiply_channel(channel, color.a); };
    return IM_COL32(straight(color.r), straight(color.g), straight(color.b), color.a);
}

}
