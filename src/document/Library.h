#pragma once

#include "document/DirectoryNode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quarvel::document {

// How the library shows a loaded document.
LibraryDocumentKind library_document_kind(OpenDocument const&);

struct LibraryDocumentView {
    std::string file_name;
    DocumentHandle document;
    LibraryDocumentKind kind;
    bool edited { false };
};

// A pending entry as the panel draws it: its path and its entry, borrowed from the tree while
// it holds the entry (the rows are drawn from the tree as it stands).
struct LibraryPendingView {
    std::string_view path;
    LibraryFile const* file { nullptr };

    // Once the loader described the file.
    std::optional<LibraryDocumentKind> kind() const { return file ? file->kind : std::nullopt; }
    // Why it is never opened; nothing when it may be.
    std::optional<std::string_view> refusal() const
    {
        if (!file || !file->refusal)
            return std::nullopt;
        return std::string_view(*file->refusal);
    }
};

// The open folder (or .zip archive) as the library panel shows it.
struct Library {
    DirectoryNode root;
    // Of a .zip library: the archive's bytes (empty when it could not be read). Its root's path
    // is the archive's own file, below which no folder lies: nothing of it is on disk.
    std::shared_ptr<std::string const> archive;
    // The document put on the library's clipboard by Cut or Copy.
    std::optional<std::string> clipboard;
    bool cut { false };

    // The path lies in the open folder (the folder itself counts).
    bool lies_in_folder(std::string const& path) const;
    bool is_archive() const { return archive != nullptr; }
    // The path names an entry of the .zip library (or the archive itself): no file of its own.
    bool lies_in_archive(std::string const& path) const { return is_archive() && lies_in_folder(path); }
    // Whether the tree keeps the document when its tab closes.
    bool holds(DocumentHandle const& handle) const { return root.holds(handle); }
    // After a library document's file moved: the record takes the new path and name and its
    // entry moves to the new folder.
    void move_document(DocumentHandle const&, std::string new_path);
    // Files an open record under its path in the tree, when the path lies in the folder, in
    // place of any other entry of that path (its file is back on disk).
    void refile(DocumentHandle const&);
    // After Save As gave a document a new path: the tree lists the file it was read from where
    // it listed the document, as a file to open (an archive's entry keeps its place in the
    // archive), and files the document under its new path when that lies in the folder. The
    // file listed again, for the loader to describe; nothing when the tree did not hold the
    // document.
    std::optional<PendingFile> relist_after_save_as(DocumentHandle const&, std::string const& old_path);
};

}
