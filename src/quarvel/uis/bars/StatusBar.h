#pragma once

namespace quarvel::app {

class Application;
struct Frame;

// The strip along the bottom of the window: the latest failed open, in red, until another
// takes its place.
class StatusBar {
public:
    static constexpr float min_height = 20;

    static void show_panel(Application&, Frame&);
    static void show(Application&);
};

}
