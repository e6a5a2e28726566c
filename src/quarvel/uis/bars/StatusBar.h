#pragma once

#include "platform/Icon.h"
#include "rendering/MonotonicTime.h"
#include "stdx/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cursor {
struct CursorFormatting;
}

namespace quarvel::docx {
struct RPr;
enum class ST_Jc : uint8_t;
}

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::platform {
class PanelLayout;
}

namespace quarvel::app {

struct Frame;

// The status bar's view of the frame, built by the application each frame.
struct StatusView {
    // Where the bar takes its strip.
    platform::PanelLayout& panels;
    app::DocumentManager const& documents;
    // The caret's formatting and the paste that waits for the clipboard (its Cancel button).
    document::Editor& editor;
    // The failures not yet old news, newest last.
    std::span<std::string const> unseen_errors;
    std::optional<std::string> notice;
    // What a matter download in progress says.
    std::optional<std::string> download;
};

// One item of the status bar's row, left to right.
struct StatusItem {
    enum class Kind : uint8_t {
        // `text` in the default colour, or `color` when given.
        Label,
        // The glyph of `icon` at 10 points in `color`.
        Icon,
        // `text` in light yellow.
        Notice,
        Separator,
    };
    Kind kind { Kind::Label };
    std::string text;
    std::optional<platform::Icon> icon;
    std::optional<stdx::Color> color;
    // Shown on hover, already translated.
    std::optional<std::string> tooltip;

    bool operator==(StatusItem const&) const = default;
};

// The strip along the bottom of the window: for the focused document its zoom, the alignment
// and style at the caret, the font size, the page and word counts and the read-only notice;
// then the newest error in red. It only informs, but for the Cancel button of a paste that
// waits for the clipboard.
class StatusBar {
public:
    static constexpr float min_height = 20;
    static constexpr float icon_size = 10;

    static void show_panel(StatusView const&, Frame&);
    static void show(StatusView const&, Frame&);

    // The row as it stands: the focused document is read under one read lock (zoom, counts and
    // notice), the caret's formatting and the errors without locks. The newest error shows in
    // red; without one, the application's notice.
    static std::vector<StatusItem> items(app::DocumentManager const&, cursor::CursorFormatting const&, std::span<std::string const> errors,
        std::optional<std::string> const& notice = std::nullopt);
};

// The status bar's word on a paste that waits for the clipboard: after a moment, that the
// clipboard is being read, with what came so far and that Escape cancels it; nothing before
// that, nor when no paste waits.
std::optional<std::string> paste_progress_text(document::Editor const&, rendering::MonotonicTime now);

namespace status {

// The zoom in whole percent, right-aligned in three characters: 0.9 gives " 90%".
std::string zoom_label(float zoom);
// The font size in whole points (half-points halved, remainder dropped; 0 without `w:sz`).
uint64_t font_size_points(docx::RPr const*);
// The size right-aligned in three characters and " pt": 21 half-points give " 10 pt".
std::string font_size_label(uint64_t points);
// "1 Page" for 0 or 1 pages, else "N Pages" (translated).
std::string page_label(uint64_t pages);
// The glyph of a paragraph's justification; every value but centred, justified and right
// shows the left one.
platform::Icon alignment_icon(docx::ST_Jc);

}

}
