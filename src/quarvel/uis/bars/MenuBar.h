#pragma once

namespace quarvel::app {

class Application;
struct Frame;

// The strip across the top of the window: the logo, the menu titles, the area that moves the
// window when dragged and the three window buttons.
class MenuBar {
public:
    static constexpr float height = 44;
    static constexpr float logo_height = 28;
    // Kept free at the right end of the strip for the window buttons.
    static constexpr float window_buttons_width = 142;

    // The top panel holding the strip.
    static void show_panel(Application&, Frame&);
    static void show(Application&, Frame&);
    // The File menu's rows.
    static void file_menu(Application&, Frame&);

private:
    static void window_controls(Frame&);
};

inline void menu_bar_panel(Application& application, Frame& frame)
{
    MenuBar::show_panel(application, frame);
}

}
