#pragma once

#include "document/LibraryDocumentKind.h"
#include "document/OpenDocument.h"
#include "document/PendingFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::document {

// A document of the library: loaded (its path is the record's), or listed by path until it is
// opened.
struct LibraryFile {
    // Null for a pending entry.
    DocumentHandle document;
    std::string pending_path;
    // Of a pending entry: the contents of an archive's entry, which has no file of its own.
    std::shared_ptr<std::string const> content;
    // Of a pending entry: what the loader found it to be, once it described it, or that it
    // could not (the reason went to the errors).
    std::optional<LibraryDocumentKind> kind;
    bool undescribed { false };

    static LibraryFile loaded(DocumentHandle handle) { return LibraryFile { std::move(handle), {}, {}, {}, false }; }
    static LibraryFile pending(std::string path, std::shared_ptr<std::string const> content = {}) { return LibraryFile { {}, std::move(path), std::move(content), {}, false }; }
    bool is_loaded() const { return !document.is_null(); }
};

// One folder of the library tree: the documents directly in it and its subfolders, each in
// the order they were added. Paths are compared component by component.
struct DirectoryNode {
    std::vector<LibraryFile> files;
    std::vector<DirectoryNode> children;
    std::optional<std::string> name;
    std::optional<std::string> path;

    // The empty node: no files, no children, no name, no path.
    DirectoryNode() = default;
    // A node for a folder, named after its last component (the text of "none" when that is no
    // name).
    explicit DirectoryNode(std::string path);

    // Files a loaded document below this node, making the missing folder nodes. Gives the
    // handle the tree holds for its path: a new one, or the first record's, when the tree had
    // it loaded already (the new record is then dropped).
    DocumentHandle add_document(OpenDocument);
    // Registers a document by path below this node, unless it is there already.
    void insert_path(std::string path);
    // Registers many at once, each unless it is there already (an archive's entries with their
    // contents); the new ones are appended to `added`.
    void insert_paths(std::vector<PendingFile> files, std::vector<LibraryFile>& added);
    // The pending entry of this path; null when there is none.
    LibraryFile const* pending_file(std::string_view path) const;
    // Notes what the loader found a pending entry to be, or that it could not say.
    void describe(std::string_view path, LibraryDocumentKind);
    void fail_description(std::string_view path);
    // Whether the loader described (or failed to describe) every pending entry below.
    bool all_described() const;
    // Takes the document of this path out of the tree, loaded or pending (its file is gone);
    // folders stay.
    void remove_document(std::string_view path);
    // Takes the pending entry of this path out of the tree (its load failed).
    void remove_pending(std::string_view path);
    // Takes this loaded document out of the tree, wherever it is; false when it is not there.
    bool remove_handle(DocumentHandle const&);

    DocumentHandle attach_document(OpenDocument);
    void attach_path(std::string path);

    // The files of this node, then those of each subfolder in order.
    std::vector<LibraryFile> all_files() const;
    bool holds(DocumentHandle const&) const;
    // No file anywhere below.
    bool is_empty() const;

private:
    DirectoryNode& holder_of(std::string_view path);
    LibraryFile* find_pending(std::string_view path);
    // The node a path's document belongs at, making the folder nodes on the way.
    DirectoryNode& placement(std::optional<std::string_view> path);
};

}
