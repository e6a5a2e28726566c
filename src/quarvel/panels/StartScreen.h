#pragma once

#include <string>

namespace quarvel::platform {
class PanelLayout;
}

namespace quarvel::app {

// What the document area shows while no document is open: the logo, the version and the
// shortcuts that open a folder, a matter or a document.
class StartScreen {
public:
    // Assumed height of the content below the space above the logo.
    static constexpr float content_height = 215;
    static constexpr float logo_width = 180;

    // Space above the logo for a window whose screen rectangle ends at `window_bottom`:
    // (window_bottom - 215) / 2.5, rounded to 1/32 point.
    static float top_space(float window_bottom);

    // The four lines under the logo, in order.
    static std::string version_line();
    static std::string open_folder_line();
    static std::string open_matter_line();
    static std::string open_document_line();

    // In a panel of its own over the whole window; `logo` is the toolkit's id of the logo's
    // texture (none draws an empty space in its place).
    static void show(platform::PanelLayout&, void* logo);
};

inline void start_screen(platform::PanelLayout& panels, void* logo)
{
    StartScreen::show(panels, logo);
}

}
