#include "MenuFixture.h"

#include <imgui_internal.h>

using namespace quarvel;
using app::MenuEntry;
using app::MenuEntryButton;

class MenuEntries : public quarvel::test::MenuFixture { };

// A sub-menu row, hovered, opens its sub-menu: the sub-menu's window draws with the font
// texture still on its list (rows drawn there would otherwise abort the toolkit), its rows are
// drawn in its own font, and the row's label goes into the menu's own window, not the
// sub-menu's.
TEST_F(MenuEntries, ASubMenuDrawsWithItsOwnTextureAndTheRowStaysInTheMenu)
{
    // A texture of its own for the atlas, as the window's renderer gives it.
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
    MenuEntry const insert { .label = "Insert" };
    bool opened = false;
    size_t menu_vertices_without_row = 0;
    size_t menu_vertices = 0;
    ImTextureID submenu_texture = nullptr;
    float submenu_font_size = 0;
    float menu_font_size = 0;
    bool chosen = false;
    auto body = [&] {
        // As wide as a menu.
        ImGui::Dummy(ImVec2(MenuEntryButton::min_menu_width, 0));
        ImDrawList& menu_list = *ImGui::GetWindowDrawList();
        size_t const before = size_t(menu_list.VtxBuffer.Size);
        menu_font_size = ImGui::GetFontSize();
        if (MenuEntryButton::begin_submenu(insert, toolkit.fonts)) {
            opened = true;
            submenu_texture = ImGui::GetWindowDrawList()->_CmdHeader.TextureId;
            submenu_font_size = ImGui::GetFontSize();
            // Text drawn on a list without the atlas's texture aborts the toolkit.
            if (submenu_texture == ImGui::GetIO().Fonts->TexID)
                chosen = app::menu_entry({ .label = "Table" }, toolkit.fonts) || chosen;
            MenuEntryButton::end_submenu();
        }
        menu_vertices_without_row = before;
        menu_vertices = size_t(menu_list.VtxBuffer.Size);
    };
    auto const at = row(0, 1);
    for (int i = 0; i < 6 && !opened; ++i)
        draw(body, at);
    ASSERT_TRUE(opened) << "hovering the row did not open its sub-menu";
    EXPECT_EQ(submenu_texture, ImGui::GetIO().Fonts->TexID);
    EXPECT_EQ(submenu_font_size, menu_font_size) << "the sub-menu's rows are not in the menu's font";
    // The row's icon and label: more vertices in the menu's window than its selectable alone.
    EXPECT_GT(menu_vertices, menu_vertices_without_row + 4 * 6);
    EXPECT_FALSE(chosen);
    // The font stacks are as they were: the next frame's fonts are the defaults.
    draw([] {}, { -1, -1 });
    EXPECT_EQ(GImGui->FontStack.Size, 0);
}
