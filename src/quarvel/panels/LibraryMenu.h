#pragma once

#include "document/OpenDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quarvel::platform {
class InterfaceFonts;
class Pasteboard;
}

namespace quarvel::app {

struct PanelTargets;

// The library document menu's file operations.
enum class LibraryCommand : uint8_t {
    Open,
    OpenToTheSide,
    Close,
    Duplicate,
    Cut,
    Copy,
    Paste,
    CopyPath,
    Rename,
    Delete,
};

// What the library panel's pass was asked to do; carried out once the tree is drawn, so the
// drawing never walks a tree that an action changes.
struct LibraryClicks {
    std::optional<std::pair<LibraryCommand, document::DocumentHandle>> command;
    // A document row's click: shown in the panes and focused.
    std::optional<document::DocumentHandle> focus;
    // A file row's click: loaded and focused.
    std::optional<std::string> load;
    // A folder menu's New: a blank document in that folder.
    std::optional<std::string> new_in_folder;
    // A folder's header was clicked: its path, and whether it is open now.
    std::optional<std::pair<std::string, bool>> folder_toggled;
    // The rename field lost the keyboard: its name is committed.
    bool commit_rename { false };
    // Escape in the rename field: the rename is dropped.
    bool cancel_rename { false };
    // The rename field was drawn in this pass (its row is in sight).
    bool rename_field_shown { false };
};

// The context menu of a loaded document's row, drawn while it is open; a chosen entry goes to
// `clicks`.
void library_document_menu(PanelTargets const&, platform::InterfaceFonts const&, document::DocumentHandle const&, LibraryClicks&);

// The Get link row and its sub-menu: the document's link; clicking it puts the link on the
// pasteboard as HTML (an anchor on the escaped path) and as text.
void get_link_menu(platform::InterfaceFonts const&, platform::Pasteboard&, document::DocumentHandle const&);

// "<a href=\"{link}\">{path}</a>" with both texts HTML-escaped.
std::string document_link_html(std::string_view path);

// Carries out what the pass recorded. Failures go to the targets' `errors` and, for Duplicate
// and Paste, to standard output as well.
void perform_library_clicks(PanelTargets const&, LibraryClicks);

// Commits the typed name of the document being renamed: a refused name keeps the field open
// with its message; success or a failure of the file system ends the rename.
void commit_library_rename(PanelTargets const&);

}
