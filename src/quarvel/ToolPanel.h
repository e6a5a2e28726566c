#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::app {

// The tools of the side panel, in the order of their tabs.
enum class ToolPanel : uint8_t {
    Library = 0,
    Searcher = 1,
    Redliner = 2,
    Settings = 3,
};

// The application keeps the chosen tool as one byte where 4 means none (panel hidden).
uint8_t tool_panel_byte(std::optional<ToolPanel>);
std::optional<ToolPanel> tool_panel_from_byte(uint8_t);

std::string_view library_title();
std::string_view searcher_title();
std::string_view redliner_title();
std::string_view settings_title();
std::string_view tool_title(ToolPanel);

}
