#pragma once

#include "platform/Icon.h"
#include "platform/KeyboardShortcut.h"
#include "stdx/Color.h"

#include <optional>
#include <string>
#include <string_view>

struct ImDrawList;

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

// One row of the program's own menus, built anew every frame.
struct MenuEntry {
    // Already translated.
    std::string_view label;
    std::optional<std::string> hover_text;
    // Of the icon glyph; white when absent.
    std::optional<stdx::Color> icon_color;
    // Only shown: the frame update handles the keys.
    std::optional<platform::KeyboardShortcut> shortcut;
    // Without one the icon column stays empty, so labels line up.
    std::optional<platform::Icon> icon;
    // "..." after the label, for rows that open a dialog.
    bool ellipsis { false };
    bool enabled { true };
};

// Where the parts of a row go, from its top-left corner, in points.
struct MenuEntryLayout {
    float icon_x { 0 };
    float label_x { 0 };
    // Left edge of the shortcut when the row is `width` wide; 0 without one.
    float shortcut_x { 0 };
    float width { 0 };
    float height { 0 };
};

class MenuEntryButton {
public:
    static constexpr float icon_size = 20;
    static constexpr float min_menu_width = 220;

    // The natural layout; a row spread to `available_width` pushes the shortcut to its right end.
    static MenuEntryLayout layout(MenuEntry const&, platform::InterfaceFonts const&, float available_width);

    // Shows the row in the open menu; true when it was activated this frame (a primary click or
    // the toolkit's keyboard activation). A disabled row is dimmed and never activates.
    static bool show(MenuEntry const&, platform::InterfaceFonts const&);

    // A row that opens a sub-menu beside it on hover or click, the toolkit's arrow at its
    // right end; a disabled row never opens. True while the sub-menu is open: the caller draws
    // its rows, then ends it with end_submenu (and only then).
    static bool begin_submenu(MenuEntry const&, platform::InterfaceFonts const&);
    static void end_submenu();

    // Draws the row's icon, label and ellipsis at `origin` (the sub-menu row uses this over the
    // toolkit's own sub-menu item), in the current window or in `list`.
    static void paint_atoms(MenuEntry const&, platform::InterfaceFonts const&, float origin_x, float origin_y, MenuEntryLayout const&);
    static void paint_atoms(ImDrawList&, MenuEntry const&, platform::InterfaceFonts const&, float origin_x, float origin_y, MenuEntryLayout const&);
};

// The menus' way to show a row: MenuEntryButton::show.
bool menu_entry(MenuEntry const&, platform::InterfaceFonts const&);

// The line between groups of a menu's rows, with space above and below.
void menu_separator();

}
