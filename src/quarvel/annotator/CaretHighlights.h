#pragma once

#include "cursor/Cursor.h"
#include "quarvel/annotator/Painter.h"

#include <optional>
#include <span>
#include <utility>

namespace quarvel::document {
struct OpenDocument;
}

namespace quarvel::annotator {

namespace colors {
inline constexpr Color caret { 0, 0, 0, 255 };
inline constexpr Color caret_dark { 255, 255, 255, 255 };
inline constexpr Color header_footer_outline { 55, 148, 255, 255 };
}

// The caret blinks this long after the last action (as GTK's does), then stands shown: an idle
// window needs no frames.
inline constexpr double caret_blink_seconds = 10;

// Blinks once a second: shown while the fractional part of the seconds since the last action
// is at most a half; a clock behind the epoch counts as shown, and so does one past the blink.
bool caret_shown(double seconds_since_epoch);
// The caret's x: the rectangle's left edge snapped to device pixels, plus half a point.
float caret_x(float left, float pixels_per_point);
// The search match colour: each channel of the selection colour times 0.35, rounded.
Color match_color(Color selection);

// The caret rectangle of a position in view coordinates; nothing when its paragraph is not
// laid out (the canvas's own lookup falls back to its first line).
std::optional<Rect> laid_out_caret_rect(document::OpenDocument const&, cursor::Cursor const&);

// What the caret step needs of the toolkit this frame.
struct CaretFrame {
    // The canvas widget has the keyboard focus, or no widget has it.
    bool canvas_may_type { true };
    bool window_focused { true };
    float pixels_per_point { 1 };
    double seconds_since_epoch { 0 };
    // The pages cut to the visible clip rectangle.
    Rect visible {};
    bool dark_mode { false };
};

struct CaretOutcome {
    // Where the platform's text input goes (present whenever the caret has a place).
    std::optional<Rect> text_input_area;
    bool drawn { false };
    // The caret lay outside the laid-out text and was moved to the start of its story.
    bool repaired { false };
};

// The caret of the focused document: drawn blinking at its place, or, when its position is not
// laid out, moved to the first laid-out position of its story (drawn from the next frame). A
// canvas without flattened items draws nothing this frame.
CaretOutcome caret_step(document::OpenDocument&, Painter&, CaretFrame const&);

using SearchMatch = std::pair<cursor::Cursor, cursor::Cursor>;

struct HighlightFrame {
    std::optional<Color> selection;
    // The matches of the find bar's search in this document, in document order; empty when the
    // find bar is closed or searched another document.
    std::span<SearchMatch const> matches;
    // The visible clip rectangle.
    Rect visible {};
};

struct HighlightOutcome {
    size_t matches_examined { 0 };
    size_t matches_painted { 0 };
};

// The selection, the search matches in view (the walk stops at the first match past it) and,
// with the caret or the selection's anchor in a header or footer, the outlines of every page's
// header and footer. A canvas without flattened items paints nothing this frame.
HighlightOutcome highlight_step(document::OpenDocument const&, Painter&, HighlightFrame const&);

// The first and last glyph positions of the laid-out lines in view; the start of the body when
// none is.
std::pair<cursor::Cursor, cursor::Cursor> visible_window(document::OpenDocument const&, Rect const& visible);

}
