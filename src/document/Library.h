#pragma once

#include "document/DirectoryNode.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quarvel::document {

struct LibraryFolderView;

// How the library shows a loaded document.
LibraryDocumentKind library_document_kind(OpenDocument const&);

struct LibraryDocumentView {
    std::string file_name;
    std::optional<std::string> rename_text;
    DocumentHandle document;
    LibraryDocumentKind kind;
    bool focused { false };
    bool edited { false };
};

// A pending entry: its path, borrowed from the tree. A snapshot lives for one frame's drawing,
// during which the tree does not change (the panel acts on clicks after it has dropped the
// snapshot); thousands of unloaded files then cost no copies.
struct LibraryPendingView {
    std::string_view path;
    // Once the loader described the file.
    std::optional<LibraryDocumentKind> kind;
};

using LibraryEntryView = std::variant<LibraryFolderView, LibraryDocumentView, LibraryPendingView>;

// What the library panel draws of one folder, without locks: subfolders before documents.
struct LibraryFolderView {
    std::string label;
    // Empty when the node has no path.
    std::string path;
    std::vector<LibraryEntryView> entries;
    // No document anywhere below.
    bool empty { true };
};

// The open folder (or .zip archive) as the library panel shows it.
struct Library {
    DirectoryNode root;
    // The document being renamed and the name typed so far.
    std::optional<std::pair<DocumentHandle, std::string>> renaming;
    // The rename field asks for the keyboard the next frame it shows; it held the keyboard in
    // the last frame it showed. While either is set, typed keys do not reach the document.
    bool rename_focus_requested { false };
    bool rename_has_focus { false };
    // Why the typed name was refused: shown under the field until the next commit.
    std::optional<std::string> rename_message;
    // The document put on the library's clipboard by Cut or Copy.
    std::optional<std::string> clipboard;
    bool cut { false };

    // The view of a node (the root, for the panel), built every frame.
    LibraryFolderView snapshot(DirectoryNode const&) const;
    LibraryFolderView snapshot() const { return snapshot(root); }
};

}
