#pragma once

#include "document/OpenDocument.h"
#include "quarvel/DocumentViews.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/WindowActions.h"

#include <optional>
#include <vector>

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

// What the tab strip and the tab menus change: the tabs, the focus, the comparison's sides.
// A value of references to the application's parts, copied into what runs after a question.
struct TabTargets {
    WindowActions& actions;
    app::DocumentManager& documents;
    // How each tab shows: its pin.
    DocumentViews& views;
    FrameCommands& commands;
    // The comparison's two sides, as the tab and library menus and the Redliner set them.
    std::optional<document::DocumentHandle>& original;
    std::optional<document::DocumentHandle>& modified;
};

// Closing tabs. Each asks the unsaved-changes question first when a document it would close
// has unsaved edits and the library does not keep it open (Save closes once they are saved,
// Don't Save at once, Cancel never), and each stores the panes.

// The tab's document; the previous document of the focus stack takes the focus.
void close_tab(TabTargets const&, document::DocumentHandle const&);
// Every other tab of every pane; pinned ones stay and ask for the focus. This one is focused.
void close_other_tabs(TabTargets const&, document::DocumentHandle const&);
// Every tab after this one, pinned or not, in the order of all panes. This one is focused.
void close_tabs_to_the_right(TabTargets const&, document::DocumentHandle const&);
// Every tab but the pinned ones, which ask for the focus.
void close_all_tabs(TabTargets const&, document::DocumentHandle const&);

// The rows of the tab menu and the document role menu.
enum class TabAction : uint8_t {
    Pin,
    Unpin,
    MoveRight,
    Close,
    CloseOthers,
    CloseToTheRight,
    CloseAll,
    // The role menu's separator.
    Separator,
    SetAsOriginal,
    RedlineAsOriginal,
    SetAsModified,
    RedlineAsModified,
};
struct TabMenuRow {
    TabAction action;
    bool enabled { true };
};
// Pin or unpin, move right (with two documents or more in the panes), the four closes and,
// for documents that are not PDFs, the document role rows.
std::vector<TabMenuRow> tab_menu_rows(TabTargets const&, document::DocumentHandle const&);
// The separator and the four role rows, the redlining ones enabled once the other side is set.
std::vector<TabMenuRow> document_role_rows(TabTargets const&);
void run_tab_action(TabTargets const&, document::DocumentHandle const&, TabAction);

// The tab's context menu, inside the open pop-up.
void tab_context_menu(TabTargets const&, platform::InterfaceFonts const&, document::DocumentHandle const&);

// Which side of the comparison a document becomes.
enum class ComparisonSide : uint8_t {
    Original,
    Modified,
};
enum class RedlineNow : uint8_t {
    No,
    Yes,
};
// The document becomes that side; with RedlineNow::Yes the redline of both sides opens in the
// active pane and asks for the focus.
void set_comparison_side(TabTargets const&, document::DocumentHandle const&, ComparisonSide, RedlineNow);

// The four entries that make the document the comparison's original or modified side, the
// redlining ones enabled once the other side is set (also in the library's document menu).
void document_role_menu(TabTargets const&, platform::InterfaceFonts const&, document::DocumentHandle const&);

}
