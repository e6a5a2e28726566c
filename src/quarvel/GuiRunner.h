#pragma once

#include "platform/Window.h"
#include "stdx/ErrorOr.h"

#include <string>
#include <vector>

namespace quarvel::app {

// Opens the window and runs the frame loop until the window closes.
class GuiRunner {
public:
    // Environment variables for looking at the program without a desktop: after frame
    // QUARVEL_SCREENSHOT_FRAME (default 3) the frame is written as a PNG to QUARVEL_SCREENSHOT
    // and the window closes. QUARVEL_INPUT_SCRIPT names an input script to play
    // (application/InputScript.h).
    static constexpr char const* screenshot_variable = "QUARVEL_SCREENSHOT";
    static constexpr char const* screenshot_frame_variable = "QUARVEL_SCREENSHOT_FRAME";
    // Seconds a document's recovery copy may lag its last edit (default 30).
    static constexpr char const* recovery_interval_variable = "QUARVEL_RECOVERY_INTERVAL";

    // The window: "Quarvel", 1280 x 720 at (3, 3), resizable, without system decorations, with
    // the embedded icon (none when it cannot be decoded).
    static platform::WindowOptions window_options();

    // Where document fonts are looked for: the system's and the user's font folders.
    static std::vector<std::string> font_directories();

    // Returns when the window has closed; a window that cannot open gives
    // "Error starting Quarvel: {}".
    static stdx::ErrorOr<void> run(std::vector<std::string> paths);
};

}
