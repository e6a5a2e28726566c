#include "platform/ItemRects.h"

#include <imgui.h>

#include <utility>

namespace quarvel::platform {

namespace {

struct Item {
    std::string name;
    Rect rect;
};

std::vector<Item> drawing;
std::vector<Item> drawn;
std::vector<Item> drawn_before;

std::optional<Rect> last_of(std::vector<Item> const& items, std::string_view name)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->name == name)
            return it->rect;
    }
    return std::nullopt;
}

}

void ItemRects::begin_frame()
{
    drawing.clear();
}

void ItemRects::end_frame()
{
    drawn_before = std::exchange(drawn, std::exchange(drawing, {}));
}

void ItemRects::record(std::string_view name, Rect rect)
{
    drawing.push_back({ std::string(name), rect });
}

void ItemRects::record_last_item(std::string_view name)
{
    auto min = ImGui::GetItemRectMin();
    auto max = ImGui::GetItemRectMax();
    // Only what shows: an item clipped away cannot be clicked.
    ImVec2 const clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
    ImVec2 const clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
    Rect rect { std::max(min.x, clip_min.x), std::max(min.y, clip_min.y), std::min(max.x, clip_max.x), std::min(max.y, clip_max.y) };
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    record(name, rect);
}

void ItemRects::record_next_frame(std::string_view name)
{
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
