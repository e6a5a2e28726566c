#pragma once

#include <imgui.h>
#include <string>

namespace quarvel::app {

// Text fields over a std::string, which grows as the user types; true when the text changed
// in this frame. A width of 0 takes the toolkit's default, a negative one fills the row.
bool text_field(char const* id, std::string& text, float width, ImGuiInputTextFlags flags = 0);
bool text_box(char const* id, std::string& text, ImVec2 size, ImGuiInputTextFlags flags = 0);

}
