#include "platform/InterfaceStyle.h"

#include <imgui.h>

namespace quarvel::platform {

namespace {

ImVec4 rgba(int r, int g, int b, int a = 255)
{
    return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

void apply_geometry(ImGuiStyle& style)
{
    style.WindowRounding = 0;
    style.ChildRounding = 0;
    style.FrameRounding = 0;
    style.PopupRounding = 0;
    style.ScrollbarRounding = 0;
    style.GrabRounding = 0;
    style.TabRounding = 0;
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    style.ChildBorderSize = 0;
    style.FrameBorderSize = 0;
    style.ScrollbarSize = 12;
    style.GrabMinSize = 40;
    style.WindowPadding = ImVec2(8, 8);
    style.FramePadding = ImVec2(4, 2);
    style.ItemSpacing = ImVec2(8, 3);
    style.WindowMinSize = ImVec2(1, 1);
}

void apply_dark_colors(ImVec4* colors)
{
    colors[ImGuiCol_Text] = rgba(200, 200, 200);
    colors[ImGuiCol_TextDisabled] = rgba(0x64, 0x64, 0x64);
    colors[ImGuiCol_WindowBg] = rgba(0x12, 0x12, 0x12);
    colors[ImGuiCol_ChildBg] = rgba(0, 0, 0, 0);
    colors[ImGuiCol_PopupBg] = rgba(0x12, 0x12, 0x12);
    colors[ImGuiCol_Border] = rgba(160, 160, 160);
    colors[ImGuiCol_BorderShadow] = rgba(0, 0, 0, 0);
    colors[ImGuiCol_FrameBg] = rgba(0x16, 0x16, 0x16);
    colors[ImGuiCol_FrameBgHovered] = rgba(70, 70, 70);
    colors[ImGuiCol_FrameBgActive] = rgba(55, 55, 55);
    colors[ImGuiCol_MenuBarBg] = rgba(0x12, 0x12, 0x12);
    colors[ImGuiCol_ScrollbarBg] = rgba(0x16, 0x16, 0x16);
    colors[ImGuiCol_ScrollbarGrab] = rgba(60, 60, 60);
    colors[ImGuiCol_ScrollbarGrabHovered] = rgba(70, 70, 70);
    colors[ImGuiCol_ScrollbarGrabActive] = rgba(90, 90, 90);
    colors[ImGuiCol_CheckMark] = rgba(255, 255, 255);
    colors[ImGuiCol_Button] = rgba(60, 60, 60);
    colors[ImGuiCol_ButtonHovered] = rgba(70, 70, 70);
    colors[ImGuiCol_ButtonActive] = rgba(55, 55, 55);
    colors[ImGuiCol_Header] = rgba(54, 149, 255, 89);
    colors[ImGuiCol_HeaderHovered] = rgba(70, 70, 70);
    colors[ImGuiCol_HeaderActive] = rgba(55, 55, 55);
    colors[ImGuiCol_Separator] = rgba(60, 60, 60);
    colors[ImGuiCol_SeparatorHovered] = rgba(90, 90, 90);
    colors[ImGuiCol_SeparatorActive] = rgba(120, 120, 120);
    // The selection colour RGBA 19, 52, 89, 89 is premultiplied; the toolkit takes it straight.
    colors[ImGuiCol_TextSelectedBg] = rgba(54, 149, 255, 89);
    colors[ImGuiCol_NavHighlight] = rgba(54, 149, 255, 89);
}

void apply_light_colors(ImVec4* colors)
{
    colors[ImGuiCol_Text] = rgba(60, 60, 60);
    colors[ImGuiCol_TextDisabled] = rgba(0x64, 0x64, 0x64);
    colors[ImGuiCol_WindowBg] = rgba(248, 248, 248);
    colors[ImGuiCol_ChildBg] = rgba(0, 0, 0, 0);
    colors[ImGuiCol_PopupBg] = rgba(248, 248, 248);
    colors[ImGuiCol_Border] = rgba(160, 160, 160);
    colors[ImGuiCol_FrameBg] = rgba(255, 255, 255);
    colors[ImGuiCol_Header] = rgba(144, 209, 255, 120);
    colors[ImGuiCol_TextSelectedBg] = rgba(144, 209, 255, 120);
}

}

void InterfaceStyle::apply(ImGuiStyle& style, InterfaceTheme theme)
{
    style = ImGuiStyle();
    if (theme == InterfaceTheme::Dark) {
        ImGui::StyleColorsDark(&style);
        apply_dark_colors(style.Colors);
    } else {
        ImGui::StyleColorsLight(&style);
        apply_light_colors(style.Colors);
    }
    apply_geometry(style);
}

void InterfaceStyle::disable_toolkit_zoom(ImGuiIO& io)
{
    io.FontAllowUserScaling = false;
}

}
