#pragma once

#include "platform/Icon.h"
#include "quarvel/Commands.h"
#include "quarvel/ToolPanel.h"

#include <array>
#include <string>
#include <string_view>

namespace quarvel::platform {
class InputQueue;
}

namespace quarvel::app {

struct PanelTargets;
struct Frame;

struct ToolTab {
    ToolPanel tool;
    platform::Icon icon;
    // The command that opens the tool, whose chord the tooltip shows.
    CommandId command;
};

// The strip of tool tabs at the window's left edge and the panel of the chosen tool.
class ToolTabs {
public:
    static constexpr float strip_width = 42;
    // The tool panel is a side panel from this window width on, a top panel below it.
    static constexpr float side_panel_min_window_width = 600;
    static constexpr float panel_default_width = 320;
    static constexpr float panel_min_width = 96;
    // The tool panel along the top: this high, but never more than half the content area.
    static constexpr float narrow_panel_height = 200;
    static constexpr float narrow_panel_max_height(float content_height) { return content_height / 2; }

    static std::array<ToolTab, 4> const& tabs();

    // "{title} ({shortcut})".
    static std::string tooltip(ToolTab const&);

    // The tool after a click on `tab`: none when it was the chosen one, else that tab's tool.
    static std::optional<ToolPanel> after_click(std::optional<ToolPanel> chosen, ToolPanel tab);

    static void show_strip(PanelTargets const&, Frame&);
    static void show_panel(PanelTargets const&, Frame&);

private:
    static void tab_button(PanelTargets const&, Frame&, ToolTab const&);
};

inline void tool_tab_strip(PanelTargets const& targets, Frame& frame)
{
    ToolTabs::show_strip(targets, frame);
}

inline void tool_panel(PanelTargets const& targets, Frame& frame)
{
    ToolTabs::show_panel(targets, frame);
}

}
