#pragma once

#include "cursor/CursorFormatting.h"
#include "cursor/EditOp.h"
#include "quarvel/uis/bars/EditMenu.h"
#include "quarvel/uis/modals/Modal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::rendering {
struct FontRegistry;
}

namespace quarvel::app {

struct Frame;

// What the Format and Insert menus change: the focused document's edits and the open dialog.
struct FormatTargets {
    app::DocumentManager& documents;
    document::Editor& editor;
    // Where an entry's dialog goes, in place of any open one.
    std::optional<Modal>& modal;
    // The font dialog's families.
    rendering::FontRegistry const& fonts;
};

// The Format menu's entries, each opening its dialog.
enum class FormatEntry : uint8_t {
    PageSetup,
    Paragraph,
    Font,
};

// The entries offered for the formatting at the caret: Page Setup with section properties,
// Paragraph with paragraph properties, Font with run properties. A package without a settings
// part offers them all the same (page setup then starts from empty settings).
std::vector<FormatEntry> format_entries(cursor::CursorFormatting const&);
MenuEntry format_menu_entry(FormatEntry);
// The dialog an entry opens on the focused document, over copies of the editor's formatting at
// its caret (and, for page setup, of its settings, empty when the package has none).
Modal format_dialog(FormatTargets const&, FormatEntry, HeldDocument const& focused);

// The font dialog's family names: the families of the loadable fonts, each once and spelt as
// its fonts spell it, sorted byte by byte. Bold and italic are properties, not families.
std::vector<std::string> font_dialog_names(rendering::FontRegistry const&);

// The Insert menu's entries, in order.
enum class InsertEntry : uint8_t {
    Table,
    Comment,
    Footnote,
    Endnote,
    Hyperlink,
    Header,
    Footer,
    PageBreak,
    SectionBreak,
};
MenuEntry insert_menu_entry(InsertEntry);
// The edit an entry queues; nothing for Hyperlink, which opens its dialog.
std::optional<cursor::EditOp> insert_operation(InsertEntry);
// Insert opens only for a document that is not read-only with its caret in the body (not in
// a header, footer, note or comment).
bool insert_allowed(document::OpenDocument const&);

// The Format menu's body for the focused document, drawn in the menu bar's Format menu and
// inline in the canvas's context menu; `held` is the caller's read guard, reused when it is
// the focused document's. An entry opens its dialog in place of any open one.
void format_menu(FormatTargets const&, Frame&, HeldDocument const* held);

// The Insert title of the menu bar: whether it opens (Insert for the focused document).
bool insert_menu_enabled(FormatTargets const&, HeldDocument const* held);
// The Insert menu's body: the entries queue their edits on the focused document at its
// selection, through the held guard when it is the focused document's.
void insert_menu_items(FormatTargets const&, Frame&, HeldDocument const* held);
// Inside another menu (the canvas's context menu): the Insert row opening its entries beside
// it, disabled when Insert may not open.
void insert_submenu(FormatTargets const&, Frame&, HeldDocument const* held);

}
