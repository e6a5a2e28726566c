#pragma once

#include "cursor/Cursor.h"
#include "cursor/EditOp.h"
#include "document/OpenDocument.h"
#include "quarvel/annotator/Painter.h"
#include "rendering/MonotonicTime.h"

#include <optional>
#include <vector>

namespace quarvel::annotator {

// A table border being dragged: the document whose pages were pressed, the cell edge under
// the pointer at the press, and where the press was.
struct BorderDrag {
    document::WeakDocumentHandle document;
    cursor::Cursor pointer;
    Vec2 press_origin {};
};

// The pointer as the toolkit reports it for one frame, in screen points.
struct PointerFrame {
    bool pinching { false };
    bool any_button_down { false };
    bool primary_down { false };
    std::optional<Vec2> latest;
    // Where the pointer is while a button is held.
    std::optional<Vec2> interaction;
    std::optional<Vec2> press_origin;
    // A press of any button happened this frame; of the primary one.
    bool pressed { false };
    bool primary_pressed { false };
    // The press's place in its click series (1 single, 2 double, ...) when `primary_pressed`.
    uint32_t primary_press_count { 0 };
    // A primary release this frame with its click count (1 single, 2 double, 3 triple).
    std::optional<uint32_t> primary_click_count;
    bool shift { false };
    bool alt { false };
    bool command { false };
    // A modal dialog or a toolkit popup (the context menu) is open.
    bool modal_open { false };
    bool popup_open { false };
    // Windows drawn over the canvas (the definition popup, the find bar): the pointer over one is
    // theirs, not the page's.
    std::vector<Rect> shields;
    // The visible clip rectangle of the pane's region.
    Rect clip {};
    float zoom { 1 };
    // The debug overlay is open: the block under the pointer is outlined.
    bool debug_overlay { false };
    // The document has the focus: a press on its pages does not ask for it.
    bool document_focused { false };
};

// What the canvas input keeps between frames (members of the application state, one for all
// panes).
struct PointerState {
    std::optional<BorderDrag> border_drag;
    // The primary button went down on the pages (not on a popup over them, nor elsewhere) and
    // is still down: only such a press selects or drags.
    bool press_on_pages { false };
    // No popup or dialog was open at any press of the latest click series: a click on a menu
    // row, then one on the page below it, is no double-click there.
    bool series_clear { true };
};

enum class PointerShape : uint8_t {
    Default,
    Text,
    ResizeRow,
    ResizeColumn,
};

struct PointerOutcome {
    PointerShape shape { PointerShape::Default };
    // A pointer button is down: the caret's blink starts again.
    bool button_down { false };
    // The canvas takes the keyboard focus (a press on the pages).
    bool take_focus { false };
    // The press was on the pages of a document without the focus: it asks for it.
    bool ask_focus { false };
    // A table border resize to queue, with its own caret.
    std::optional<cursor::EditRequest> request;
    // The guide of a border drag: a vertical line at x (column) or a horizontal one at y (row).
    std::optional<float> guide_x;
    std::optional<float> guide_y;
    // With the debug overlay: the table cell, else the page, else all pages under the pointer.
    std::optional<Rect> debug_outline;
};

// Pointer input over a document's pages for one frame: hover position, table border drags,
// text selection by dragging, Shift-click, double click (word) and triple click (paragraph),
// and the caret placed by a press. A border drag starts with a primary press on a border of
// these pages and ends with the release: a resize when the border moved, nothing when it did
// not. Takes the document's locks itself.
PointerOutcome canvas_input(document::DocumentHandle const&, PointerState&, PointerFrame const&, rendering::MonotonicTime now);

// Screen points of a border drag in twentieths of a point at a zoom (1.25 screen points show
// one document point at zoom 1), truncated and saturated; not a number gives 0.
int32_t drag_in_twips(float points, float zoom);

}
