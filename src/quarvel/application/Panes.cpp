#include "quarvel/application/Panes.h"

#include "quarvel/Application.h"

#include <algorithm>
#include <imgui.h>
#include <string>

namespace quarvel::app {

namespace {

constexpr stdx::Color pane_fill { 18, 18, 18, 255 };

// The document panel of a pane: its tabs and the shown document.
void pane_contents(Application& application, Frame&, size_t pane_index)
{
    auto const& pane = application.document_manager.panes[pane_index];
    for (auto const& tab : pane.tabs) {
        auto document = tab.read();
        ImGui::TextUnformatted(document->file_name.c_str());
        ImGui::SameLine();
    }
    ImGui::NewLine();
}

}

PaneWidths pane_widths(float available, size_t count, bool resized)
{
    float share = count == 0 ? available : available / float(count);
    if (resized)
        return { share, share, true };
    return { share, std::min(share, 96.0f), false };
}

void draw_panes(Application& application, Frame& frame)
{
    auto& layout = application.panels;
    size_t const count = application.document_manager.panes.size();
    if (count == 0)
        return;
    auto widths = pane_widths(layout.remaining().width(), count, std::exchange(application.panes_resized, false));
    platform::PanelFrame panel_frame { .fill = pane_fill };
    for (size_t i = 0; i + 1 < count; ++i) {
        std::string id = "document-panel-" + std::to_string(i);
        platform::PanelSize size { widths.initial, widths.minimum, widths.fixed ? widths.initial : 1e9f, widths.fixed ? platform::PanelResize::Fixed : platform::PanelResize::ByUser };
        layout.begin_panel(id.c_str(), platform::PanelSide::Left, size, panel_frame);
        pane_contents(application, frame, i);
        layout.end_panel();
    }
    layout.begin_central_panel("document-panel-last", panel_frame);
    pane_contents(application, frame, count - 1);
    layout.end_panel();
}

}
