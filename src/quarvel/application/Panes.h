#pragma once

#include <cstddef>
#include <vector>

namespace quarvel::app {

class Application;
struct Frame;

struct PaneWidths {
    float initial { 0 };
    float minimum { 0 };
    bool fixed { false };
};

// The width of each of `count` panes sharing `available`: the share each, at least
// min(share, 96) when resizable; fixed to the share for the frame after a pane came or went.
PaneWidths pane_widths(float available, size_t count, bool resized);

// The panes side by side, the last as the central panel, each with its document panel.
void draw_panes(Application&, Frame&);

}
