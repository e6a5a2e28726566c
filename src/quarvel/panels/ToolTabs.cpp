#include "quarvel/panels/ToolTabs.h"

#include "platform/InputQueue.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/PanelLayout.h"
#include "platform/ToolkitColor.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/panels/LibraryPanel.h"
#include "quarvel/panels/RedlinerPanel.h"
#include "quarvel/panels/SearcherPanel.h"
#include "quarvel/panels/SettingsPanel.h"

#include <imgui.h>
#include <limits>

namespace quarvel::app {

namespace {

using platform::Icon;

constexpr float tab_spacing = 22;
// The Settings tab sits this far above the bottom of the strip's content, after the spacing.
constexpr float settings_raise = 62;

}

std::array<ToolTab, 4> const& ToolTabs::tabs()
{
    static std::array<ToolTab, 4> const list { {
        { ToolPanel::Library, Icon::Library, CommandId::show_library },
        { ToolPanel::Searcher, Icon::Search, CommandId::find_in_files },
        { ToolPanel::Redliner, Icon::Redline, CommandId::show_redliner },
        { ToolPanel::Settings, Icon::Settings, CommandId::show_settings },
    } };
    return list;
}

std::string ToolTabs::tooltip(ToolTab const& tab)
{
    std::string text(tool_title(tab.tool));
    text += " (";
    if (auto chord = command_chord(tab.command))
        text += chord->format();
    text += ")";
    return text;
}

std::optional<ToolPanel> ToolTabs::after_click(std::optional<ToolPanel> chosen, ToolPanel tab)
{
    if (chosen == tab)
        return std::nullopt;
    return tab;
}

void ToolTabs::show_strip(PanelTargets const& targets, Frame& frame)
{
    platform::PanelFrame strip_frame {
        .margins = { .left = 4, .right = 4, .top = 10, .bottom = 0 },
        .fill = Palette::strip_fill,
        .separator = platform::PanelSeparator::Line,
    };
    targets.panels.begin_panel("##tool_tabs", platform::PanelSide::Left, platform::PanelSize::exactly(strip_width), strip_frame);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, tab_spacing));
    auto const& list = tabs();
    for (size_t index = 0; index < 3; ++index)
        tab_button(targets, frame, list[index]);
    float content_bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    float settings_top = content_bottom - settings_raise + tab_spacing;
    if (ImGui::GetCursorScreenPos().y < settings_top)
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, settings_top));
    tab_button(targets, frame, list[3]);
    ImGui::PopStyleVar();
    targets.panels.end_panel();
}

void ToolTabs::tab_button(PanelTargets const& targets, Frame& frame, ToolTab const& tab)
{
    bool chosen = targets.tools.active_tool == tab.tool;
    auto glyph = platform::icon_text(tab.icon);
    ImGui::PushID(static_cast<int>(tab.tool));
    ImGui::PushFont(frame.fonts.font(platform::TextStyle::Heading));
    if (chosen) {
        ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::white));
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_Header));
    }
    bool clicked = ImGui::Button(glyph.c_str());
    platform::ItemRects::record_last_item(tool_title(tab.tool));
    if (platform::ItemRects::recording())
        platform::ItemRects::record_last_item(tooltip(tab));
    if (chosen)
        ImGui::PopStyleColor(2);
    ImGui::PopFont();
    ImGui::PopID();

    if (chosen) {
        ImVec2 top_left = ImGui::GetItemRectMin();
        float bottom = ImGui::GetItemRectMax().y;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(top_left.x + 0.5f, top_left.y), ImVec2(top_left.x + 0.5f, bottom), platform::toolkit_color(Palette::accent), 1.0f);
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", tooltip(tab).c_str());
    }
    if (clicked)
        targets.tools.active_tool = after_click(targets.tools.active_tool, tab.tool);
}

void ToolTabs::show_panel(PanelTargets const& targets, Frame& frame)
{
    if (!targets.tools.active_tool)
        return;
    // The width left once the bars, the strip and the assistant took theirs.
    platform::Rect const area = targets.panels.remaining();
    if (area.width() >= side_panel_min_window_width) {
        platform::PanelFrame side_frame { .margins = platform::PanelMargins::same(11), .fill = Palette::panel_fill, .separator = platform::PanelSeparator::Line };
        platform::PanelSize size { panel_default_width, panel_min_width, std::numeric_limits<float>::infinity(), platform::PanelResize::ByUser };
        targets.panels.begin_panel("##tool_panel", platform::PanelSide::Left, size, side_frame);
    } else {
        platform::PanelFrame top_frame { .margins = platform::PanelMargins::same(7), .fill = Palette::panel_fill, .separator = platform::PanelSeparator::Line };
        // At most half the content area high, so the pages keep the other half.
        float const maximum = narrow_panel_max_height(area.height());
        platform::PanelSize size { std::min(narrow_panel_height, maximum), std::min(20.0f, maximum), maximum, platform::PanelResize::Fixed };
        targets.panels.begin_panel("##tool_panel_top", platform::PanelSide::Top, size, top_frame);
    }

    targets.actions.release_canvas_on_click();

    // Every tool's body starts with its title and a separator; the bodies come with their tools.
    auto title = tool_title(*targets.tools.active_tool);
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
    ImGui::Separator();
    ImGui::PopStyleVar();

    switch (*targets.tools.active_tool) {
    case ToolPanel::Library:
        LibraryPanel::show(targets, frame.fonts);
        break;
    case ToolPanel::Searcher:
        SearcherPanel::show(targets, frame);
        break;
    case ToolPanel::Redliner:
        RedlinerPanel::show(targets, frame);
        break;
    case ToolPanel::Settings:
        settings_body(targets);
        break;
    }

    targets.panels.end_panel();
}

}
