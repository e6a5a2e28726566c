#include "platform/ItemRects.h"

#include "stdx/Concat.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

namespace quarvel::platform {

namespace {

struct Item {
    std::string name;
    Rect rect;
    // Drawn in a pop-up (a menu, a combo box's list, a dialog), over the windows under it.
    bool in_popup { false };
};

bool recording_on = true;
std::vector<Item> drawing;
std::vector<Item> drawn;
std::vector<Item> drawn_before;

// The last drawn of the name in a pop-up, else the last drawn of it.
std::optional<Rect> last_of(std::vector<Item> const& items, std::string_view name)
{
    std::optional<Rect> found;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->name != name)
            continue;
        if (it->in_popup)
            return it->rect;
        if (!found)
            found = it->rect;
    }
    return found;
}

bool drawing_in_popup()
{
    ImGuiContext const* context = ImGui::GetCurrentContext();
    ImGuiWindow const* window = context ? context->CurrentWindow : nullptr;
    return window && window->RootWindow && (window->RootWindow->Flags & ImGuiWindowFlags_Popup);
}

// The toolkit's last item as it shows: an item clipped away cannot be clicked.
std::optional<Rect> last_item_shown()
{
    auto min = ImGui::GetItemRectMin();
    auto max = ImGui::GetItemRectMax();
    ImVec2 const clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
    ImVec2 const clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
    Rect rect { std::max(min.x, clip_min.x), std::max(min.y, clip_min.y), std::min(max.x, clip_max.x), std::min(max.y, clip_max.y) };
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

}

void ItemRects::set_recording(bool on)
{
    recording_on = on;
    if (!on) {
        drawing.clear();
        drawn.clear();
        drawn_before.clear();
    }
}

bool ItemRects::recording()
{
    return recording_on;
}

void ItemRects::begin_frame()
{
    drawing.clear();
}

void ItemRects::end_frame()
{
    // The three lists keep their storage from frame to frame.
    std::swap(drawn_before, drawn);
    std::swap(drawn, drawing);
    drawing.clear();
}

void ItemRects::record(std::string_view name, Rect rect)
{
    if (recording_on)
        drawing.push_back({ std::string(name), rect, drawing_in_popup() });
}

void ItemRects::record_last_item(std::string_view name)
{
    if (!recording_on)
        return;
    if (auto rect = last_item_shown())
        record(name, *rect);
}

void ItemRects::record_last_item(std::initializer_list<std::string_view> name_pieces)
{
    if (!recording_on)
        return;
    if (auto rect = last_item_shown())
        record(stdx::concat(name_pieces), *rect);
}

void ItemRects::record_next_frame(std::string_view name)
{
    if (!recording_on)
        return;
    ImVec2 const at = ImGui::GetCursorScreenPos();
    record(name, { at.x, at.y, at.x + ImGui::CalcItemWidth(), at.y + ImGui::GetFrameHeight() });
}

std::optional<Rect> ItemRects::find(std::string_view name)
{
    return last_of(drawn, name);
}

std::optional<Rect> ItemRects::find_settled(std::string_view name)
{
    auto rect = last_of(drawn, name);
    if (!rect || last_of(drawn_before, name) != rect)
        return std::nullopt;
    return rect;
}

std::vector<std::string> ItemRects::names()
{
    std::vector<std::string> list;
    for (auto const& item : drawn)
        list.push_back(item.name);
    return list;
}

}
