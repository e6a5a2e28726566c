#pragma once

#include "document/OpenDocument.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/ComparisonTexts.h"
#include "quarvel/uis/bars/MenuEntry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::platform {
class Pasteboard;
}

namespace quarvel::app {

// The rows of the Edit menu and of the canvas's context menu.
enum class MenuAction : uint8_t {
    Separator,
    Highlight,
    Cut,
    Copy,
    Paste,
    PasteFormattedText,
    CopyFormatting,
    PasteFormatting,
    // The Format and the Insert menu's rows, shown in place.
    FormatEntries,
    InsertEntries,
    SetAsOriginal,
    RedlineAsModified,
    DeleteComment,
    EditHyperlink,
    RemoveHyperlink,
    DeleteTable,
    DeleteRow,
};

struct MenuItem {
    MenuAction action { MenuAction::Separator };
    bool enabled { true };

    bool operator==(MenuItem const&) const = default;
};

// The look of a row: its translated label, icon, icon colour and shortcut.
MenuEntry menu_entry_of(MenuItem const&);

// The six edit rows for the focused document, all disabled without one; paste with formatting
// only while the clipboard offers HTML.
std::vector<MenuItem> edit_menu_content(bool has_document, bool clipboard_offers_html);

// What the context menu depends on, read from the documents as it is built.
struct ContextMenuFacts {
    // A document is focused (the menu's edit rows act on it), and whether it is a PDF.
    bool has_focused { false };
    bool focused_is_pdf { false };
    // Of the document under the canvas.
    bool is_pdf { false };
    bool selection_active { false };
    bool caret_in_comment { false };
    // The caret is on a link's text: its relationship id.
    std::optional<std::string> hyperlink_relationship;
    // The element at the caret (its paragraph, or the link it is on) sits directly in a table
    // cell.
    bool in_table_cell { false };
    bool clipboard_offers_html { false };
    bool has_original_text { false };
    bool has_modified_text { false };
};

// The facts of a document under the canvas.
ContextMenuFacts context_menu_facts(document::OpenDocument const&);

// The context menu's rows, in order.
std::vector<MenuItem> context_menu_content(ContextMenuFacts const&);

// What the menus change.
struct EditMenuTargets {
    app::DocumentManager& documents;
    document::Editor& editor;
    platform::Pasteboard& pasteboard;
    ComparisonTexts& comparison;
    // Redline as Modified asks for the comparison here.
    FrameCommands& commands;
};

// What a menu asks of the caller.
struct MenuOutcome {
    // Edit Hyperlink: the dialog with the link's address and shown text.
    struct HyperlinkDialog {
        std::string address;
        std::string text;
    };
    std::optional<HyperlinkDialog> hyperlink_dialog;
    // Why a copy or cut put nothing on the clipboard.
    std::optional<std::string> clipboard_error;
};

// Carries out a clicked row for `document` (the canvas's document; the edit rows act on the
// focused one). Nothing is changed directly: edits are queued, the clipboard written, the
// comparison texts filled or a dialog asked for. Cut without a selection does nothing.
void perform_menu_action(MenuAction, EditMenuTargets, std::optional<document::DocumentHandle> const& document, MenuOutcome&);

// A document whose read lock the caller holds: the menus drawn under it read through the held
// guard instead of locking again (a second read would wait behind a queued writer, which
// waits for the first).
struct HeldDocument {
    document::DocumentHandle const& handle;
    document::OpenDocument const& record;
};

// The Format and the Insert menus' rows drawn inside the context menu, under the menu's read
// guard of its document; nothing without them.
struct ContextMenuHooks {
    std::function<void(HeldDocument const&)> format_entries;
    std::function<void(HeldDocument const&)> insert_entries;
};

// The toolkit side: the Edit menu's six rows, and the context menu of the canvas showing
// `document`, inside the open popup. The context menu is drawn under one read guard of its
// document; the clicked row is carried out after the guard is released.
void edit_menu_items(EditMenuTargets, platform::InterfaceFonts const&, MenuOutcome&);
void canvas_context_menu(EditMenuTargets, document::DocumentHandle const& document, platform::InterfaceFonts const&, ContextMenuHooks const&, MenuOutcome&);

}
