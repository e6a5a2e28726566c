#pragma once

#include "quarvel/ShortcutTargets.h"
#include "quarvel/WindowActions.h"
#include "quarvel/uis/bars/FormatInsertMenus.h"
#include "quarvel/uis/bars/TabMenu.h"

#include <functional>
#include <string>
#include <vector>

namespace quarvel::platform {
class Dialogs;
class PanelLayout;
}

namespace quarvel::app {

class MenuKeys;
struct Frame;
struct Storage;

// What the menu bar's menus reach, built by the application for each frame.
struct MenuTargets {
    // File's rows and Open recent's.
    WindowActions& actions;
    // What the Edit and View menus change, as the shortcuts do.
    ShortcutTargets shortcuts;
    // File > Close.
    TabTargets tabs;
    FormatTargets format;
    // Open recent's lists and the install id that About shows.
    Storage const& storage;
    // About and the questions.
    platform::Dialogs& dialogs;
    // Help's pages, in the browser.
    std::function<void(std::string const&)> const& open_url;
    // The bar from the keyboard (Alt, F10, a title's key).
    MenuKeys& keys;
    platform::PanelLayout& panels;
    // The Edit menu's clipboard failures.
    std::vector<std::string>& errors;
};

// The strip across the top of the window: the logo, the menu titles, the area that moves the
// window when dragged and the three window buttons.
class MenuBar {
public:
    static constexpr float height = 44;
    static constexpr float logo_height = 28;
    // Kept free at the right end of the strip for the window buttons.
    static constexpr float window_buttons_width = 142;

    // The top panel holding the strip.
    static void show_panel(MenuTargets const&, Frame&);
    static void show(MenuTargets const&, Frame&);
    // The File menu's rows.
    static void file_menu(MenuTargets const&, Frame&);

private:
    static void window_controls(Frame&);
};

inline void menu_bar_panel(MenuTargets const& targets, Frame& frame)
{
    MenuBar::show_panel(targets, frame);
}

}
