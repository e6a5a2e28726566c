#pragma once

#include "platform/ItemRects.h"
#include "platform/InterfaceFonts.h"
#include "platform/InterfaceStyle.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <optional>
#include <string_view>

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
        platform::ItemRects::end_frame();
    }

    // Runs `draw` in one frame with the pointer at (x, y) and the button (0: primary,
    // 1: secondary) as given; the other buttons stay as they are.
    template<typename Draw>
    void frame(ImVec2 pointer, bool button_down, Draw const& draw, int button = 0)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        m_pointer = pointer;
        io.MouseDown[button] = button_down;
        begin_frame();
        draw();
        end_frame();
    }

    // A press and release at (x, y): two frames for new windows to size themselves and take
    // the pointer, the press, the release, and one more frame to settle.
    template<typename Draw>
    void click(ImVec2 pointer, Draw const& draw, int button = 0)
    {
        frame(pointer, false, draw, button);
        frame(pointer, false, draw, button);
        frame(pointer, true, draw, button);
        frame(pointer, false, draw, button);
        frame(pointer, false, draw, button);
    }

    // The centre of the control drawn under `name` where the last two frames drew it.
    static std::optional<ImVec2> centre_of(std::string_view name)
    {
        auto rect = platform::ItemRects::find_settled(name);
        if (!rect)
            return std::nullopt;
        return ImVec2((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
    }
    // Clicks the named control where it is drawn, after a few frames for it to settle; false
    // when it is not drawn.
    template<typename Draw>
    bool click_item(std::string_view name, Draw const& draw, int button = 0)
    {
        for (int i = 0; i < 4 && !centre_of(name); ++i)
            frame(m_pointer, false, draw);
        auto centre = centre_of(name);
        if (!centre)
            return false;
        click(*centre, draw, button);
        return true;
    }

    platform::InterfaceFonts fonts;

private:
    ImGuiContext* m_context { nullptr };
    ImVec2 m_pointer { -1, -1 };
};

}
