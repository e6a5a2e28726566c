/*
 * Cuts the frame's area into strips and opens an ImGui window with an inner child region for each.
 * begin_frame() sets the area, each begin_panel() takes its strip off m_remaining, and
 * begin_central_panel() fills the rest, so the order of calls decides the layout. Each begin call
 * needs its end_panel() before the next panel, because window and child stay open in between.
 * Sizes dragged by the user live in m_sizes under the panel's id and shape the strip from the
 * following frame on.
 */
#include "platform/PanelLayout.h"

#include "platform/ToolkitColor.h"

#include <algorithm>
#include <imgui.h>

namespace quarvel::platform {

namespace {

constexpr ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
    | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar
    | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;

constexpr float handle_width = 4;

}

void PanelLayout::begin_frame()
{
    ImGuiIO const& io = ImGui::GetIO();
    begin_frame({ 0, 0, io.DisplaySize.x, io.DisplaySize.y });
}

void PanelLayout::begin_frame(Rect area)
{
    m_remaining = area;
}

float PanelLayout::panel_size(char const* id, PanelSize const& size) const
{
    float value = size.initial;
    // A kept size counts only while the panel is resizable, and is clamped again below in case the
    // limits differ from those it was stored under.
    if (auto it = m_sizes.find(id); it != m_sizes.end() && size.resize == PanelResize::ByUser)
        value = it->second;
    // std::clamp needs its low bound not above its high one, so a maximum below the minimum gives
    // way: minimum 200 and maximum 0 yield 200.
    return std::clamp(value, size.minimum, std::max(size.minimum, size.maximum));
}

void PanelLayout::begin_panel(char const* id, PanelSide side, PanelSize size, PanelFrame const& frame)
{
    bool across_width = side == PanelSide::Left || side == PanelSide::Right;
    float available = across_width ? m_remaining.width() : m_remaining.height();
    // A strip cannot exceed what is left: 300 wanted with 120 available gives 120, and an area
    // already used up gives 0.
    float extent = std::clamp(panel_size(id, size), 0.0f, std::max(0.0f, available));

    Rect rect = m_remaining;
    // In an area from 0 to 800, a left panel of 200 gets 0 to 200 and m_remaining.left becomes
    // 200.
    switch (side) {
    case PanelSide::Top:
        rect.bottom = rect.top + extent;
        m_remaining.top = rect.bottom;
        break;
    case PanelSide::Bottom:
        rect.top = rect.bottom - extent;
        m_remaining.bottom = rect.top;
        break;
    case PanelSide::Left:
        rect.right = rect.left + extent;
        m_remaining.left = rect.right;
        break;
    case PanelSide::Right:
        rect.left = rect.right - extent;
        m_remaining.right = rect.left;
        break;
    }

    // The separator and the handle go into the outer window, so they must come after it opens and
    // before open_content() makes the child current.
    open_window(id, rect, frame);
    if (frame.separator == PanelSeparator::Line)
        paint_separator(rect, side);
    PanelFrame content_frame = frame;
    if (size.resize == PanelResize::ByUser) {
        resize_handle(id, rect, side, size);
        // The content keeps clear of the handle, or it would take the handle's pointer input.
        auto& margins = content_frame.margins;
        switch (side) {
        case PanelSide::Left:
            margins.right = std::max(margins.right, handle_width);
            break;
        case PanelSide::Right:
            margins.left = std::max(margins.left, handle_width);
            break;
        case PanelSide::Top:
            margins.bottom = std::max(margins.bottom, handle_width);
            break;
        case PanelSide::Bottom:
            margins.top = std::max(margins.top, handle_width);
            break;
        }
    }
    open_content(rect, content_frame);
}

void PanelLayout::begin_central_panel(char const* id, PanelFrame const& frame)
{
    open_window(id, m_remaining, frame);
    open_content(m_remaining, frame);
}

void PanelLayout::end_panel()
{
    ImGui::EndChild();
    ImGui::End();
}

void PanelLayout::open_window(char const* id, Rect rect, PanelFrame const& frame)
{
    ImGui::SetNextWindowPos(ImVec2(rect.left, rect.top));
    ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 0.0f), std::max(rect.height(), 0.0f)));
    // ImGui reads these at Begin(): without them the padding or the minimum window size could make
    // the window differ from the rectangle. They are popped right after, so they do not reach the
    // panel's content.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill ? toolkit_color(*frame.fill) : IM_COL32(0, 0, 0, 0));
    ImGui::Begin(id, nullptr, panel_flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

void PanelLayout::open_content(Rect rect, PanelFrame const& frame)
{
    // The content is a child region inside the margins, clipped to them.
    auto const& margins = frame.margins;
    ImVec2 content_min(rect.left + margins.left, rect.top + margins.top);
    // BeginChild() takes a size of 0 or less as relative to the space left, so a panel smaller
    // than its margins still asks for 1.
    ImVec2 content_size(std::max(1.0f, rect.right - margins.right - content_min.x), std::max(1.0f, rect.bottom - margins.bottom - content_min.y));
    ImGui::SetCursorScreenPos(content_min);
    ImGui::BeginChild("##content", content_size, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
}

void PanelLayout::paint_separator(Rect rect, PanelSide side) const
{
    ImVec2 from;
    ImVec2 to;
    switch (side) {
    case PanelSide::Top:
        from = ImVec2(rect.left, rect.bottom - 0.5f);
        to = ImVec2(rect.right, rect.bottom - 0.5f);
        break;
    case PanelSide::Bottom:
        from = ImVec2(rect.left, rect.top + 0.5f);
        to = ImVec2(rect.right, rect.top + 0.5f);
        break;
    case PanelSide::Left:
        from = ImVec2(rect.right - 0.5f, rect.top);
        to = ImVec2(rect.right - 0.5f, rect.bottom);
        break;
    case PanelSide::Right:
        from = ImVec2(rect.left + 0.5f, rect.top);
        to = ImVec2(rect.left + 0.5f, rect.bottom);
        break;
    }
    auto* draw_list = ImGui::GetWindowDrawList();
    draw_list->PushClipRectFullScreen();
    draw_list->AddLine(from, to, ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
    draw_list->PopClipRect();
}

void PanelLayout::resize_handle(char const* id, Rect rect, PanelSide side, PanelSize const& size)
{
    bool horizontal = side == PanelSide::Left || side == PanelSide::Right;
    Rect handle = rect;
    switch (side) {
    case PanelSide::Left:
        handle.left = rect.right - handle_width;
        break;
    case PanelSide::Right:
        handle.right = rect.left + handle_width;
        break;
    case PanelSide::Top:
        handle.top = rect.bottom - handle_width;
        break;
    case PanelSide::Bottom:
        handle.bottom = rect.top + handle_width;
        break;
    }
    ImGui::SetCursorScreenPos(ImVec2(handle.left, handle.top));
    ImGui::InvisibleButton("##resize", ImVec2(std::max(1.0f, handle.width()), std::max(1.0f, handle.height())));
    bool hovered = ImGui::IsItemHovered();
    bool active = ImGui::IsItemActive();

    if (hovered || active)
        ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    // An item stays active while the button is held, even with the pointer off the strip, so a
    // fast drag is not lost.
    if (!active)
        return;
    ImVec2 delta = ImGui::GetIO().MouseDelta;
    float change = 0;
    switch (side) {
    case PanelSide::Left:
        change = delta.x;
        break;
    // A right panel grows when the pointer moves left: a delta.x of -10 adds 10. A bottom panel
    // does the same upwards.
    case PanelSide::Right:
        change = -delta.x;
        break;
    case PanelSide::Top:
        change = delta.y;
        break;
    case PanelSide::Bottom:
        change = -delta.y;
        break;
    }
    // This frame's rectangle is already laid out, so the new size shows in the next one. At 290
    // with a maximum of 300, a move of 25 stores 300.
    if (change != 0)
        m_sizes[id] = std::clamp(panel_size(id, size) + change, size.minimum, std::max(size.minimum, size.maximum));
}

}
