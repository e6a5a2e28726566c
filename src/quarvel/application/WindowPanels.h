#pragma once

namespace quarvel::app {

class Application;
struct Frame;

// The window's panels of one frame, in this order (each takes its strip of what the ones before
// left): the menu bar (top), the status bar (bottom), the debug overlay (bottom, when open),
// the tool strip (left), the assistant (right, when open) and the chosen tool's panel (left,
// or along the top when less than 600 points of width are left).
void add_window_panels(Application&, Frame&);

// The debug overlay's lines: the interface's pixels per point and the pointer.
void debug_view(Application&);

}
