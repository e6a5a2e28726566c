#include "platform/InterfaceStyle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <imgui.h>

using namespace quarvel::platform;

namespace {

void expect_color(ImVec4 const& color, int r, int g, int b, int a, char const* what)
{
    EXPECT_EQ(static_cast<int>(std::lround(color.x * 255)), r) << what;
    EXPECT_EQ(static_cast<int>(std::lround(color.y * 255)), g) << what;
    EXPECT_EQ(static_cast<int>(std::lround(color.z * 255)), b) << what;
    EXPECT_EQ(static_cast<int>(std::lround(color.w * 255)), a) << what;
}

}

TEST(InterfaceStyle, DarkLookWithOurChanges)
{
    ImGuiStyle style;
    style.WindowRounding = 9;
    style.ScrollbarSize = 3;
    InterfaceStyle::apply(style, InterfaceTheme::Dark);
    for (float radius : { style.WindowRounding, style.ChildRounding, style.FrameRounding, style.PopupRounding, style.ScrollbarRounding, style.GrabRounding, style.TabRounding })
        EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(style.WindowBorderSize, 1.0f);
    EXPECT_EQ(style.PopupBorderSize, 1.0f);
    EXPECT_EQ(style.ScrollbarSize, 12.0f);
    EXPECT_EQ(style.GrabMinSize, 40.0f);
    expect_color(style.Colors[ImGuiCol_Border], 160, 160, 160, 255, "outline");
    expect_color(style.Colors[ImGuiCol_WindowBg], 0x12, 0x12, 0x12, 255, "window fill");
    expect_color(style.Colors[ImGuiCol_PopupBg], 0x12, 0x12, 0x12, 255, "menu fill");
    expect_color(style.Colors[ImGuiCol_FrameBg], 0x16, 0x16, 0x16, 255, "recessed fill");
    // RGBA 19, 52, 89, 89 premultiplied is 54, 149, 255 at alpha 89 straight.
    expect_color(style.Colors[ImGuiCol_TextSelectedBg], 54, 149, 255, 89, "selection");
}

TEST(InterfaceStyle, LightLookKeepsTheShape)
{
    ImGuiStyle style;
    InterfaceStyle::apply(style, InterfaceTheme::Light);
    EXPECT_EQ(style.WindowRounding, 0.0f);
    EXPECT_EQ(style.ScrollbarSize, 12.0f);
    EXPECT_GT(style.Colors[ImGuiCol_WindowBg].x, 0.9f);
    EXPECT_LT(style.Colors[ImGuiCol_Text].x, 0.5f);
}

TEST(InterfaceStyle, ToolkitZoomIsOff)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.FontAllowUserScaling = true;
    InterfaceStyle::disable_toolkit_zoom(io);
    EXPECT_FALSE(io.FontAllowUserScaling);
    ImGui::DestroyContext(context);
}
