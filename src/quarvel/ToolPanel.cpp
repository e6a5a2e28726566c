#include "quarvel/ToolPanel.h"

#include "quarvel/AppTranslate.h"

namespace quarvel::app {

namespace {

constexpr uint8_t no_tool = 4;

}

uint8_t tool_panel_byte(std::optional<ToolPanel> tool)
{
    return tool ? static_cast<uint8_t>(*tool) : no_tool;
}

std::optional<ToolPanel> tool_panel_from_byte(uint8_t byte)
{
    if (byte >= no_tool)
        return std::nullopt;
    return static_cast<ToolPanel>(byte);
}

std::string_view library_title()
{
    return tr("tools.library");
}

std::string_view searcher_title()
{
    return tr("tools.searcher");
}

std::string_view redliner_title()
{
    return tr("tools.redliner");
}

std::string_view settings_title()
{
    return tr("tools.settings");
}

std::string_view tool_title(ToolPanel tool)
{
    switch (tool) {
    case ToolPanel::Library:
        return library_title();
    case ToolPanel::Searcher:
        return searcher_title();
    case ToolPanel::Redliner:
        return redliner_title();
    case ToolPanel::Settings:
        return settings_title();
    }
    return {};
}

}
