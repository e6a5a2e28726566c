#pragma once

#include "platform/ItemRects.h"
#include "platform/InterfaceFonts.h"
#include "platform/InterfaceStyle.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::test {

// A toolkit context without a window or GPU: the interface fonts and style, a display of the
// given size, and frames driven by hand with simulated pointer input.
class HeadlessToolkit {
public:
    explicit HeadlessToolkit(float width = 1280, float height = 720)
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60;
        platform::InterfaceStyle::apply(ImGui::GetStyle(), platform::InterfaceTheme::Dark);
        fonts.build(*io.Fonts, 1.0f);
        unsigned char* pixels = nullptr;
        int atlas_width = 0;
        int atlas_height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
    }
    ~HeadlessToolkit() { ImGui::DestroyContext(m_context); }
    HeadlessToolkit(HeadlessToolkit const&) = delete;
    HeadlessToolkit& operator=(HeadlessToolkit const&) = delete;

    void resize(float width, float height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }

    void begin_frame()
    {
        platform::ItemRects::begin_frame();
        ImGui::NewFrame();
    }
    void end_frame()
    {
        ImGui::Render();
    }

    // Runs `draw` in one frame with the pointer at (x, y) and the primary button as given.
    template<typename Draw>
    void frame(ImVec2 pointer, bool button_down, Draw const& draw)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = button_down;
        begin_frame();
        draw();
        end_frame();
    }

    // A press and release at (x, y): two frames for new windows to size themselves and take
    // the pointer, the press, the release, and one more frame to settle.
    template<typename Draw>
    void click(ImVec2 pointer, Draw const& draw)
    {
        frame(pointer, false, draw);
        frame(pointer, false, draw);
        frame(pointer, true, draw);
        frame(pointer, false, draw);
        frame(pointer, false, draw);
    }

    platform::InterfaceFonts fonts;

private:
    ImGuiContext* m_context { nullptr };
};

}
