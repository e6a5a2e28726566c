#pragma once

#include "document/OpenDocument.h"
#include "platform/RichText.h"
#include "rendering/Geometry.h"
#include "stdx/Color.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::app {

struct TabTargets;
struct Frame;

// The note glyph at 12 points in `color` at half opacity: a document's kind in its tab.
platform::RichText note_icon_text(stdx::Color);

// How a tab shows its document's name.
struct TabName {
    std::string text;
    // Gold, with a faded "M" after it: changes not saved.
    bool modified { false };
    // White: the document its pane shows; else the default text colour.
    bool focused { false };
    // Slanted: a document the text comparison generated.
    bool italics { false };
};
TabName tab_name(document::OpenDocument const&, bool focused);

// The PDF glyph for PDFs, the Word glyph for everything else, whatever the file is called.
bool shows_pdf_icon(document::OpenDocument const&);

// What one drawing pass of a pane's tab strip collected; acted on after the last tab, so the
// pane's list never changes while it is walked.
struct TabStripPass {
    // The last tab whose label got a primary click.
    std::optional<document::DocumentHandle> clicked;
    // The last tab whose close or pin button got a primary click.
    std::optional<document::DocumentHandle> close_request;
    // The area (screen points) of the tab the pane shows, and whether its document waits for
    // a redraw.
    std::optional<rendering::Rect> shown;
    bool shown_waits_for_redraw { false };
    // Every tab drawn: the toolkit id of its label (its context menu opens there), the
    // label's area in screen points and the document.
    struct Drawn {
        uint32_t id { 0 };
        rendering::Rect label;
        document::DocumentHandle handle;
        // The toolkit id of its context menu, opened by a secondary click on the label.
        uint32_t menu { 0 };
    };
    std::vector<Drawn> tabs;
    // The "+" button's area; none when the pane does not exist.
    std::optional<rendering::Rect> add_button;
};

// The clicks of a pass: a clicked tab that is not focused asks for the focus (taken in the
// next frame); a close request unpins a pinned tab, else closes the tab (after the unsaved-
// changes question when closing would lose edits) and the previous document takes the focus.
// Either stores the panes.
void apply_tab_clicks(TabTargets const&, TabStripPass const&);

// The pane's tab-bar content: the strip's spacing (1 point between tabs, a 4-point scroll bar)
// and the strip in a horizontal scroll area whose offset the toolkit keeps per pane; then the
// open tab menu in the interface's own spacing.
void tab_bar_scroller_scope(TabTargets const&, Frame&, size_t pane_index);
TabStripPass tab_bar_scroller(TabTargets const&, Frame&, size_t pane_index);
// The tab menus the pass's tabs opened.
void tab_context_menus(TabTargets const&, Frame&, TabStripPass const&);

// One tab per document of the pane, then "+" (a new document in no folder). Nothing for a
// pane index past the last pane. Gives back what the pass collected (already acted on).
TabStripPass tab_strip(TabTargets const&, Frame&, size_t pane_index, platform::RichText const& pdf_icon, platform::RichText const& word_icon);

// The strip's height: a 30-point tab row and the thin scroll bar under it.
inline constexpr float tab_height = 30;
inline constexpr float tab_bar_height = tab_height + 4;

}
