#pragma once

#include "cursor/EditOp.h"
#include "document/OpenDocument.h"
#include "quarvel/annotator/Painter.h"
#include "rendering/MonotonicTime.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::annotator {

// Whether a document has the focus, as the application keeps it.
using IsFocused = std::function<bool(document::DocumentHandle const&)>;

// The floating window over a defined term that shows the paragraph defining it, open while the
// pointer rests on the term or the window.
struct DefinitionPopup {
    // The use it shows, copied when it opened; its `other_document` chooses the colours.
    document::Annotation annotation;
    // The use's line rectangles on screen, from the last time it was shown.
    std::vector<Rect> line_rects;
    // Where each of those lines' text is underlined.
    std::vector<float> underlines;
    // The pointer was last over the window or the use.
    rendering::MonotonicTime last_inside_at {};
    // Known once the window has been drawn.
    std::optional<Rect> window_rect;
};

// A document to focus and, when given, a range to reveal and select in it: what a link of the
// popup asks for, carried out at the end of the frame.
struct PendingNavigation {
    document::DocumentHandle document;
    std::optional<cursor::EditTarget> target;
};

// The defined-term view's state between frames, one for the application: the popup, the
// navigation it asked for and the instants the popup's timing reads.
struct TermViewState {
    std::optional<DefinitionPopup> popup;
    std::optional<PendingNavigation> pending_navigation;
    // The frame instant at which the popup was last shown: once a frame, whichever pane.
    std::optional<rendering::MonotonicTime> shown_at;
    // The last frame that carried input events.
    rendering::MonotonicTime last_input_at {};
    rendering::MonotonicTime scroll_changed_at {};
    rendering::MonotonicTime zoom_changed_at {};
    // The pointer's last movement, and where it was.
    rendering::MonotonicTime pointer_moved_at {};
    std::optional<Vec2> last_pointer;
    // The focused document's scroll offset at its last change.
    float last_scroll_offset[2] { 0, 0 };
};

// What the popup window shows, gathered under the definition document's read lock.
struct PopupContent {
    // Set when the definition is in another document than the focused one: its file name
    // comes first, as a link that focuses it.
    std::optional<std::string> other_file_name;
    std::string term;
    // The definition's paragraph, line feeds as spaces.
    std::string text;
    // The term's colour: green in the focused document, yellow in another.
    Color term_color {};
};

// The links of the window that were clicked in this frame.
struct PopupClicks {
    bool file_name { false };
    // The term or "Go to".
    bool term { false };
};

// Draws the popup's window with its bottom-left corner at `anchor`; its screen rectangle, or
// nothing when the toolkit showed no window. The toolkit's one is ToolkitPopupWindow; tests
// use a fake.
class PopupWindow {
public:
    virtual ~PopupWindow() = default;
    virtual std::optional<Rect> draw(Vec2 anchor, PopupContent const&, PopupClicks&) = 0;
};

// The popup window in the toolkit: "annotation-window", no title bar, fixed, at least 600
// points wide and at most 300 high (longer text scrolls), with the links and the text.
class ToolkitPopupWindow final : public PopupWindow {
public:
    std::optional<Rect> draw(Vec2 anchor, PopupContent const&, PopupClicks&) override;
};

// The text of the paragraph at a definition's position, line feeds as spaces: the body
// paragraph's plain text in a document, the laid-out block's lines in a PDF; empty for any
// other element.
std::string definition_text(document::OpenDocument const&, cursor::Cursor const& definition);

// Where the window sits: the top-left corner of the first line rectangle, or of the line the
// pointer is over when that is another line.
Vec2 popup_anchor(std::span<Rect const> line_rects, std::optional<Vec2> pointer);

// Shows the popup for a use, every frame while it is to be shown: keeps the state's popup
// record (a new one starts its linger time now), draws the window over the use, closes the
// popup when a link has asked to focus its definition document, and hands a clicked link's
// navigation to `pending_navigation`. A use whose definition document has closed shows and
// keeps no popup. `lines` must not be empty. `pointer` is the toolkit's pointer. A definition
// in a document without the focus shows that document's name.
void show_definition_popup(TermViewState&, document::Annotation const&, std::span<Rect const> lines, std::optional<Vec2> pointer,
    rendering::MonotonicTime now, PopupWindow&, IsFocused const&);

}
