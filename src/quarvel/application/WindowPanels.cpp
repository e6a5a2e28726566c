#include "quarvel/application/WindowPanels.h"

#include "platform/PanelLayout.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"
#include "quarvel/Palette.h"
#include "quarvel/panels/AssistantSettings.h"
#include "quarvel/panels/ToolTabs.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "quarvel/uis/bars/StatusBar.h"

#include <imgui.h>
#include <limits>

namespace quarvel::app {

namespace {

constexpr float unbounded = std::numeric_limits<float>::infinity();
constexpr float assistant_width = 320;
constexpr float assistant_min_width = 96;

void debug_overlay_panel(Application& application)
{
    if (!application.furniture.debug_overlay_open)
        return;
    platform::PanelSize size { 20, 20, unbounded, platform::PanelResize::Fixed };
    // Two lines of text.
    size.initial = std::max(size.minimum, 2 * ImGui::GetTextLineHeightWithSpacing() + 2 * ImGui::GetStyle().WindowPadding.y);
    application.furniture.panels.begin_panel("##debug_overlay", platform::PanelSide::Bottom, size, { .margins = platform::PanelMargins::same(ImGui::GetStyle().WindowPadding.x) });
    debug_view(application);
    application.furniture.panels.end_panel();
}

void assistant_panel(Application& application, Frame& frame)
{
    if (!application.tools.assistant_visible)
        return;
    platform::PanelFrame panel_frame { .margins = platform::PanelMargins::same(11), .fill = Palette::panel_fill, .separator = platform::PanelSeparator::Line };
    application.furniture.panels.begin_panel("##assistant", platform::PanelSide::Right, { assistant_width, assistant_min_width, unbounded, platform::PanelResize::ByUser }, panel_frame);
    application.release_canvas_on_click();
    AssistantPanel::show(application.panel_targets(), frame);
    application.furniture.panels.end_panel();
}

}

void debug_view(Application&)
{
    ImGuiIO const& io = ImGui::GetIO();
    ImGui::Text("ppp: %g", double(io.DisplayFramebufferScale.x));
    if (ImGui::IsMousePosValid(&io.MousePos))
        ImGui::Text("pointer: (%g, %g)", double(io.MousePos.x), double(io.MousePos.y));
    else
        ImGui::TextUnformatted("pointer: none");
}

void add_window_panels(Application& application, Frame& frame)
{
    application.furniture.panels.begin_frame();
    menu_bar_panel(application.menu_targets(), frame);
    StatusBar::show_panel(application.status_view(), frame);
    debug_overlay_panel(application);
    tool_tab_strip(application.panel_targets(), frame);
    assistant_panel(application, frame);
    tool_panel(application.panel_targets(), frame);
    flush_provider_settings(application.panel_targets());
}

}
