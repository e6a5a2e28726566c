#include "platform/HeadlessToolkit.h"
#include "platform/PanelLayout.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

namespace {

Rect window_rect(char const* name)
{
    // The panel's own window, found by the name given to the toolkit.
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    if (!window)
        return {};
    return { window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y };
}

}

TEST(PanelLayout, PanelsTakeStripsFromTheOutsideIn)
{
    quarvel::test::HeadlessToolkit toolkit(1280, 720);
    PanelLayout layout;
    PanelFrame frame;
    toolkit.frame({ -1, -1 }, false, [&] {
        layout.begin_frame();
        layout.begin_panel("top", PanelSide::Top, PanelSize::exactly(44), frame);
        layout.end_panel();
        layout.begin_panel("bottom", PanelSide::Bottom, PanelSize::exactly(24), frame);
        layout.end_panel();
        layout.begin_panel("strip", PanelSide::Left, PanelSize::exactly(42), frame);
        layout.end_panel();
        layout.begin_panel("right", PanelSide::Right, PanelSize::exactly(320), frame);
        layout.end_panel();
        EXPECT_EQ(layout.remaining(), (Rect { 42, 44, 960, 696 }));
        layout.begin_central_panel("centre", frame);
        layout.end_panel();
    });
    EXPECT_EQ(window_rect("top"), (Rect { 0, 0, 1280, 44 }));
    EXPECT_EQ(window_rect("bottom"), (Rect { 0, 696, 1280, 720 }));
    EXPECT_EQ(window_rect("strip"), (Rect { 0, 44, 42, 696 }));
    EXPECT_EQ(window_rect("right"), (Rect { 960, 44, 1280, 696 }));
    EXPECT_EQ(window_rect("centre"), (Rect { 42, 44, 960, 696 }));
}

TEST(PanelLayout, MarginsPlaceTheContent)
{
    quarvel::test::HeadlessToolkit toolkit(800, 600);
    PanelLayout layout;
    PanelFrame frame { .margins = { .left = 4, .right = 6, .top = 10, .bottom = 0 } };
    ImVec2 content_origin;
    ImVec2 content_size;
    toolkit.frame({ -1, -1 }, false, [&] {
        layout.begin_frame();
        layout.begin_panel("strip", PanelSide::Left, PanelSize::exactly(42), frame);
        content_origin = ImGui::GetCursorScreenPos();
        content_size = ImGui::GetContentRegionAvail();
        layout.end_panel();
    });
    EXPECT_EQ(content_origin.x, 4);
    EXPECT_EQ(content_origin.y, 10);
    EXPECT_EQ(content_size.x, 32);
    EXPECT_EQ(content_size.y, 590);
}

TEST(PanelLayout, UserDragsAResizablePanelWithinItsLimits)
{
    quarvel::test::HeadlessToolkit toolkit(1000, 600);
    PanelLayout layout;
    PanelSize size { 320, 96, 1000, PanelResize::ByUser };
    auto draw = [&] {
        layout.begin_frame();
        layout.begin_panel("tool", PanelSide::Left, size, {});
        layout.end_panel();
    };
    EXPECT_EQ(layout.panel_size("tool", size), 320);
    // Grab the inner edge and drag it 80 points to the right, then far to the left.
    toolkit.frame({ 318, 300 }, false, draw);
    toolkit.frame({ 318, 300 }, true, draw);
    toolkit.frame({ 398, 300 }, true, draw);
    toolkit.frame({ 398, 300 }, false, draw);
    EXPECT_EQ(layout.panel_size("tool", size), 400);
    toolkit.frame({ 398, 300 }, true, draw);
    toolkit.frame({ 0, 300 }, true, draw);
    toolkit.frame({ 0, 300 }, false, draw);
    EXPECT_EQ(layout.panel_size("tool", size), 96);
    // A fixed panel keeps its size whatever was stored.
    EXPECT_EQ(layout.panel_size("tool", PanelSize::exactly(42)), 42);
}
