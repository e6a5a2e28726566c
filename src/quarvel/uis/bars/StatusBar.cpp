#include "quarvel/uis/bars/StatusBar.h"

#include "platform/PanelLayout.h"
#include "platform/ToolkitColor.h"
#include "quarvel/Application.h"
#include "quarvel/Palette.h"

#include <imgui.h>
#include <limits>

namespace quarvel::app {

void StatusBar::show_panel(Application& application, Frame&)
{
    platform::PanelFrame frame { .margins = { .left = 5, .right = 5, .top = 0, .bottom = 0 }, .fill = platform::opaque(0x121212) };
    platform::PanelSize size { min_height, min_height, std::numeric_limits<float>::infinity(), platform::PanelResize::Fixed };
    application.panels.begin_panel("##status_bar", platform::PanelSide::Bottom, size, frame);
    show(application);
    application.panels.end_panel();
}

void StatusBar::show(Application& application)
{
    if (application.errors.empty())
        return;
    ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::red));
    ImGui::TextUnformatted(application.errors.back().c_str());
    ImGui::PopStyleColor();
}

}
