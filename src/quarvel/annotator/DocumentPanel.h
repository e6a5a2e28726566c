#pragma once

#include "cursor/Cursor.h"
#include "cursor/EditOp.h"
#include "document/OpenDocument.h"
#include "quarvel/annotator/CanvasInput.h"
#include "quarvel/annotator/CaretHighlights.h"
#include "quarvel/annotator/DefinitionPopup.h"
#include "quarvel/annotator/PagePainter.h"
#include "quarvel/DocumentViews.h"
#include "rendering/tessellation/RowMeshCache.h"

#include <functional>
#include <memory>

#include <optional>
#include <span>
#include <vector>

namespace quarvel::document {
class DefinedTerms;
}

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::annotator {

// What the document view keeps between frames; the application owns one.
struct DocumentViewState {
    Tessellator tessellator;
    PointerState pointer;
    // The focused document's caret before this frame's caret commands (the frame loop fills it):
    // a caret that moved since is scrolled into view.
    std::optional<cursor::Cursor> last_caret;
    // Scroll the focused caret into view once, moved or not.
    bool reveal_caret { false };
    // The toolkit id of the focused canvas's widget.
    uint32_t canvas_id { 0 };
    // Where the caret's blink starts: typing, a caret move and a pointer press set it.
    rendering::MonotonicTime caret_epoch {};
    // A click outside the pages (in a side panel) took the keyboard from the canvas; a click
    // on the pages, or another document taking the focus, gives it back.
    bool canvas_keyboard_released { false };
    // Defined-term underlines, the definition popup and its navigation.
    TermViewState terms;
    // The meshes of the lines painted lately, for the painter's context.
    std::unique_ptr<rendering::RowMeshCache> row_meshes { std::make_unique<rendering::RowMeshCache>() };
};

// The frame's inputs to the document panels besides the documents themselves.
struct DocumentPanelFrame {
    rendering::MonotonicTime now {};
    bool dark_mode { false };
    bool debug_outlines { false };
    // The operating-system window has the keyboard focus.
    bool window_focused { true };
    // A modal dialog is open: the pages take no pointer input.
    bool modal_open { false };
    // The find bar's matches, for the document they were searched in (when the bar is open).
    std::optional<document::DocumentHandle> searched;
    std::span<SearchMatch const> matches;
    // The index whose uses shown documents underline; none leaves them without.
    document::DefinedTerms const* defined_terms { nullptr };
    // The frame's input queue held keys or text: typing closes the definition popup. The
    // pointer's own movement, buttons and wheel are read from the toolkit.
    bool input_events { false };
    // A wheel or scroll event came this frame.
    bool scrolled { false };
    // This frame's pinch or zoom gesture factor (1: none).
    float zoom_factor { 1 };
    // The definition popup's window; the toolkit's when none.
    PopupWindow* popup_window { nullptr };
    // The find bar's content, drawn at the top right of the pane showing the focused document
    // (the caller draws it only while the bar is open), and the rows it takes in a frame
    // whose inside has the given width; one when none is given.
    std::function<void()> find_bar;
    std::function<int(float)> find_bar_rows;
    // The canvas's context menu, drawn inside the open pop-up after a secondary click on
    // the pages; none shows no menu.
    std::function<void(document::DocumentHandle const&)> context_menu;
    // The pane's tab bar, given the pane index; the least documents bar when none.
    std::function<void(size_t)> tab_bar;
};

// What the panels ask of the frame loop.
struct DocumentPanelOutcome {
    // A tab was clicked, the pages of a document without the focus were pressed, or a
    // definition's link was followed: its document asks for the focus.
    std::optional<document::DocumentHandle> focus;
    // A locked document's password was submitted: its unlock is to be tried.
    std::optional<document::DocumentHandle> unlock;
    // Table border resizes, each with its own caret, for the document's editor queue.
    std::vector<std::pair<document::DocumentHandle, cursor::EditRequest>> requests;
    // The pointer rests on a defined term whose popup is not due yet, or a zoom set the scroll
    // for the next frame: another frame soon.
    bool repaint { false };
};

// One pane of the document area, inside the toolkit window or child the caller opened for it:
// the documents bar with one tab per document, then the shown document's pages in a scroll
// area, centred when narrower than the pane, with caret, highlights and pointer input; then
// a requested reveal and the caret kept in view. Nothing for a pane without a shown tab. The
// caller fills `state.tessellator`'s atlas texture and size (without a size no text shows
// that frame) and its pictures before the first pane.
// The shown document's view records the scroll area's position and gives it its queued scroll.
void show_document_panel(app::DocumentManager&, app::DocumentViews&, size_t pane_index, DocumentViewState& state, DocumentPanelFrame const&, DocumentPanelOutcome&);

enum class ScrollMode : uint8_t {
    // The caret's bottom lands a quarter down the view.
    Reveal,
    // The view moves just enough to hold the caret.
    Follow,
};

// Moves `scroll_offset` so that a caret rectangle (screen points) shows in `view` (the pane's
// clip rectangle, whose top 30 points are taken as hidden); false when it shows already.
bool scroll_to_caret(Rect const& view, Rect const& caret, ScrollMode, float scroll_offset[2]);

// The pages' content width of a document: the widest paginated page, or the widest PDF page
// at its zoom; nothing when the layout is not paginated or the document is locked.
std::optional<float> content_width(document::OpenDocument const&);

// What a refresh of the counts did: counted the canvas anew (`changed` when the pages or words
// differ from the count before, or there was none: what the status bar shows), or left a count
// that waits for the typing to stop, due at `due`.
struct StatisticsRefresh {
    bool counted { false };
    bool changed { false };
    std::optional<rendering::MonotonicTime> due;
};

// When the counts of the canvas are next due: nothing while they are up to date or the canvas
// is not built; at once (the clock's start) for a canvas no edit changed (the whole layout
// after the first pages, another zoom) and an edit after a quiet spell; while the user types,
// once the canvas has stood still for more than 2 seconds.
std::optional<rendering::MonotonicTime> statistics_due(document::OpenDocument const&);

// Word and page counts follow the canvas, counted once `statistics_due` is past.
StatisticsRefresh refresh_statistics(document::OpenDocument&, rendering::MonotonicTime now);

}
