#pragma once

#include "quarvel/DocumentViews.h"
#include "quarvel/annotator/DefinitionPopup.h"

#include <chrono>

namespace quarvel::annotator {

// The canvas's side of defined terms: uses underlined (green when the definition is in the
// same document, yellow when in another), the popup opened after the pointer rests on a use,
// kept while the pointer is over the use or the popup, closed after a scroll, a zoom, typing
// or the pointer away, and the popup's navigation carried out.
struct TermUnderlines {
    // The pointer rests this long on a use (without scrolling) before the popup opens; an open
    // popup closes this long after the pointer left it and its use, or within this long of a
    // scroll or zoom.
    static constexpr std::chrono::milliseconds delay { 500 };
    static constexpr Color same_document { 6, 255, 31, 255 };
    static constexpr Color other_document { 255, 255, 31, 255 };

    static Color underline(bool other_document) { return other_document ? TermUnderlines::other_document : same_document; }
    // A colour's four channels times 0.4, rounded: the fill of a use while its popup shows.
    static Color hover_fill(Color underline);
};

// What a frame brings the term steps of one canvas, in screen points.
struct TermFrame {
    rendering::MonotonicTime now {};
    // The frame carried typing (keys or text); clicks, wheel turns and the pointer's moves
    // count apart.
    bool input_events { false };
    std::optional<Vec2> pointer;
    // The frame brings a scroll delta.
    bool scrolled { false };
    // The frame's pinch or zoom gesture factor.
    float zoom_factor { 1 };
    // The canvas's region and its visible clip rectangle.
    Rect region {};
    Rect clip {};
    // The region's layer is the one under the pointer (no window over it).
    bool pointer_on_region { true };
    // The scroll area's position, for the focused document only.
    std::optional<Vec2> scroll_offset;
    IsFocused is_focused;
};

struct TermStepsOutcome {
    // The pointer rests on a use whose popup is not yet due: another frame is wanted.
    bool repaint { false };
    // A navigation went to this document, which asks for the focus.
    std::optional<document::DocumentHandle> focus;
};

// The activity step: notes input, scrolling (of the focused document, or a wheel outside the
// popup) and zooming, and closes the popup after a scroll or zoom within the delay or after
// typing since the pointer last moved.
void term_activity_step(TermViewState&, TermFrame const&);

// The annotation step: underlines the document's uses that lie wholly in view and shows the
// popup of the use under a resting pointer. True when it showed the popup. Nothing without
// annotations, and nothing on a canvas whose items are not built (the frame is skipped).
bool term_annotation_step(TermViewState&, document::DocumentHandle const&, TermFrame const&, Painter&, PopupWindow&, TermStepsOutcome&);

// The open-popup step (when the annotation step did not show it): kept and shown while the
// pointer is over the window or the use, or away for at most the delay; closed after that.
void term_open_popup_step(TermViewState&, TermFrame const&, Painter&, PopupWindow&);

// The navigation step: a pending navigation closes the popup, asks its document's view to show
// the target and gives the document back unless it is focused, to ask for its focus.
std::optional<document::DocumentHandle> term_navigation_step(TermViewState&, IsFocused const&, app::DocumentViews&);

// The four steps in order, after the canvas's pointer input (no lock of the document held).
TermStepsOutcome term_steps(TermViewState&, document::DocumentHandle const&, TermFrame const&, Painter&, PopupWindow&, app::DocumentViews&);

}
