#pragma once

#include "platform/PanelLayout.h"
#include "quarvel/uis/bars/MenuKeys.h"
#include "quarvel/uis/modals/Modal.h"

#include <optional>

namespace quarvel::app {

// The window's furniture between frames: one part of the application.
struct WindowFurniture {
    // The open dialog; storing one drops the one open.
    std::optional<Modal> modal;
    // The menu bar from the keyboard (Alt, F10, a title's key).
    MenuKeys menu_keys;
    // The side, top and bottom panels of this frame and their sizes.
    platform::PanelLayout panels;
    // The debug overlay along the bottom (pixels per point, pointer) and the canvas outlines.
    bool debug_overlay_open { false };
};

}
