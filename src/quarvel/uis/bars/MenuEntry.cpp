#include "quarvel/uis/bars/MenuEntry.h"

#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/MenuKeys.h"

#include <algorithm>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

constexpr float icon_gap = 6;
constexpr float shortcut_gap = 24;

std::string label_text(MenuEntry const& entry)
{
    std::string text(entry.label);
    if (entry.ellipsis)
        text += "...";
    return text;
}

std::string glyph_of(MenuEntry const& entry)
{
    return platform::icon_text(entry.icon.value_or(platform::Icon::Placeholder));
}

// How the keyboard sees the row: only the menu bar's menus take keys.
MenuKeys::RowLook keyboard_look(MenuEntry const& entry, bool submenu)
{
    auto* keys = MenuKeys::current();
    if (!keys)
        return {};
    return keys->row(size_t(ImGui::GetCurrentContext()->BeginPopupStack.Size), entry.enabled, submenu, entry.label);
}

}

MenuEntryLayout MenuEntryButton::layout(MenuEntry const& entry, platform::InterfaceFonts const& fonts, float available_width)
{
    ImFont* icon_font = fonts.font(icon_size);
    ImFont* text_font = fonts.font(platform::TextStyle::Body);
    // Every row measures the placeholder glyph, so labels line up with or without an icon.
    auto icon = platform::text_size(icon_font, icon_size, platform::icon_text(platform::Icon::Placeholder));
    auto label = platform::text_size(text_font, platform::InterfaceFonts::body_size, label_text(entry));

    MenuEntryLayout layout;
    layout.icon_x = 0;
    layout.label_x = icon.x + icon_gap;
    layout.height = std::max(icon.y, label.y);
    float natural = layout.label_x + label.x;
    if (entry.shortcut) {
        auto shortcut = platform::text_size(text_font, platform::InterfaceFonts::body_size, entry.shortcut->format());
        natural += shortcut_gap + shortcut.x;
        layout.width = std::max(natural, available_width);
        layout.shortcut_x = layout.width - shortcut.x;
    } else {
        layout.width = std::max(natural, available_width);
    }
    return layout;
}

void MenuEntryButton::paint_atoms(MenuEntry const& entry, platform::InterfaceFonts const& fonts, float origin_x, float origin_y, MenuEntryLayout const& layout)
{
    paint_atoms(*ImGui::GetWindowDrawList(), entry, fonts, origin_x, origin_y, layout);
}

void MenuEntryButton::paint_atoms(ImDrawList& list, MenuEntry const& entry, platform::InterfaceFonts const& fonts, float origin_x, float origin_y, MenuEntryLayout const& layout)
{
    ImFont* icon_font = fonts.font(icon_size);
    ImFont* text_font = fonts.font(platform::TextStyle::Body);
    auto* draw_list = &list;

    stdx::Color icon_color = entry.icon ? entry.icon_color.value_or(Palette::white) : stdx::Color { 0, 0, 0, 0 };
    auto glyph = glyph_of(entry);
    float icon_height = platform::text_size(icon_font, icon_size, glyph).y;
    draw_list->AddText(icon_font, icon_size, ImVec2(origin_x + layout.icon_x, origin_y + (layout.height - icon_height) / 2),
        platform::toolkit_color(icon_color), glyph.c_str());

    auto label = label_text(entry);
    float label_height = platform::text_size(text_font, platform::InterfaceFonts::body_size, label).y;
    float text_y = origin_y + (layout.height - label_height) / 2;
    draw_list->AddText(text_font, platform::InterfaceFonts::body_size, ImVec2(origin_x + layout.label_x, text_y),
        platform::toolkit_color(entry.enabled ? Palette::white : Palette::grey), label.c_str());

    if (entry.shortcut) {
        auto text = entry.shortcut->format();
        draw_list->AddText(text_font, platform::InterfaceFonts::body_size, ImVec2(origin_x + layout.shortcut_x, text_y),
            ImGui::GetColorU32(ImGuiCol_TextDisabled), text.c_str());
    }
}

bool MenuEntryButton::show(MenuEntry const& entry, platform::InterfaceFonts const& fonts)
{
    float min_row_width = min_menu_width - 2 * ImGui::GetStyle().WindowPadding.x;
    float available = std::max(ImGui::GetContentRegionAvail().x, min_row_width);
    auto row = layout(entry, fonts, 0);
    ImVec2 origin = ImGui::GetCursorScreenPos();

    auto const keys = keyboard_look(entry, false);
    ImGui::PushID(entry.label.data(), entry.label.data() + entry.label.size());
    ImGui::BeginDisabled(!entry.enabled);
    bool activated = ImGui::Selectable("##entry", keys.lit, ImGuiSelectableFlags_SpanAvailWidth | ImGuiSelectableFlags_SetNavIdOnHover, ImVec2(std::max(row.width, min_row_width), row.height));
    bool hovered = ImGui::IsItemHovered();
    platform::ItemRects::record_last_item(entry.label);
    paint_atoms(entry, fonts, origin.x, origin.y, layout(entry, fonts, std::max(available, row.width)));
    ImGui::EndDisabled();
    ImGui::PopID();

    if (hovered && entry.hover_text)
        ImGui::SetTooltip("%s", entry.hover_text->c_str());
    // Chosen from the keyboard: as a click, which closes the menu.
    if (keys.chosen && entry.enabled) {
        activated = true;
        ImGui::CloseCurrentPopup();
    }
    return activated && entry.enabled;
}

bool MenuEntryButton::begin_submenu(MenuEntry const& entry, platform::InterfaceFonts const& fonts)
{
    auto row = layout(entry, fonts, 0);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    std::string id("##");
    id.append(entry.label);
    auto const keys = keyboard_look(entry, true);
    platform::Rect const rect { origin.x, origin.y, origin.x + std::max(ImGui::GetContentRegionAvail().x, row.width), origin.y + row.height };
    platform::ItemRects::record(entry.label, rect);
    if (keys.lit)
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect.left, rect.top), ImVec2(rect.right, rect.bottom), ImGui::GetColorU32(ImGuiCol_Header));
    if (keys.open)
        ImGui::OpenPopup(id.c_str());
    else if (keys.close && ImGui::IsPopupOpen(id.c_str()))
        ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
    // The toolkit's sub-menu item, as tall as a row; the row's own atoms are painted over it,
    // in the menu's window: once the sub-menu opens, the toolkit's current window is the
    // sub-menu's.
    ImDrawList& row_list = *ImGui::GetWindowDrawList();
    ImFont* menu_font = ImGui::GetFont();
    ImGui::PushFont(fonts.font(icon_size));
    bool const open = ImGui::BeginMenu(id.c_str(), entry.enabled);
    // A font is popped in the window it was pushed in: popping the row's inside the sub-menu
    // would take the texture off the sub-menu's draw list. The sub-menu's rows get the menu's
    // font of their own, popped by end_submenu before the row's.
    if (open)
        ImGui::PushFont(menu_font);
    else
        ImGui::PopFont();
    paint_atoms(row_list, entry, fonts, origin.x, origin.y, row);
    return open;
}

void MenuEntryButton::end_submenu()
{
    ImGui::PopFont();
    ImGui::EndMenu();
    ImGui::PopFont();
}

bool menu_entry(MenuEntry const& entry, platform::InterfaceFonts const& fonts)
{
    return MenuEntryButton::show(entry, fonts);
}

void menu_separator()
{
    constexpr float spacing = 6;
    ImGui::Dummy(ImVec2(0, spacing / 2));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, spacing / 2));
}

}
