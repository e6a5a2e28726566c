#pragma once

namespace quarvel::platform {
class InputQueue;
class InputRouter;
class InterfaceFonts;
class WindowCommands;
}

namespace quarvel::app {

class FrameHost;

// Per frame: the window, its input and fonts, and the logo's texture.
struct Frame {
    platform::WindowCommands& window;
    platform::InputQueue& input;
    platform::InterfaceFonts const& fonts;
    // The toolkit's id of the logo texture; nothing draws an empty space in its place.
    void* logo { nullptr };
    // The display, the timing of the next frame, the glyph atlas and page textures; frames
    // without one (panel tests) run the panels only.
    FrameHost* host { nullptr };
    // The window's keyboard router, told the owner of the next frame's keys; frames without a
    // window put their keys in the queue themselves.
    platform::InputRouter* router { nullptr };
};

}
