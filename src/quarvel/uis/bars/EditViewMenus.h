#pragma once

#include "quarvel/ShortcutTargets.h"
#include "quarvel/uis/bars/MenuEntry.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::app {

struct Frame;

// The Edit menu's own rows (the clipboard rows are EditMenu's) and the View menu's rows.
enum class EditViewRow : uint8_t {
    Undo,
    Redo,
    Find,
    Replace,
    FindInFiles,
    ReplaceInFiles,
    Library,
    Searcher,
    Redliner,
    Assistant,
    ZoomIn,
    ZoomOut,
    ResetZoom,
};

// The look of a row; the document rows (Undo, Redo, Find, Replace) are disabled without a
// focused document.
MenuEntry edit_view_entry(EditViewRow, bool has_document);

// What a clicked row changes: the caret commands, the find bar's and the Searcher's flags, the
// chosen tool, the assistant panel, or the focused document's zoom about the anchor (in window
// points).
struct ZoomAnchor {
    float x { 0 };
    float y { 0 };
};
void perform_edit_view_row(EditViewRow, ShortcutTargets&, ZoomAnchor);

// The bodies of the Edit and View menus, inside the open menu.
// Clipboard failures go to `errors`.
void edit_menu(bool has_document, ShortcutTargets, std::vector<std::string>& errors, Frame&);
void view_menu(ShortcutTargets, Frame&);

}
