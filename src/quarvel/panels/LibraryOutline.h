#pragma once

#include "document/DirectoryNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarvel::app {

// The library tree as the rows its panel shows, one after another: each folder's header, then,
// while it is open, its subfolders and its documents. Folders without a document below are
// left out, with all they hold. The list is built again only when the tree or the open folders
// changed, so a frame asks for the rows in sight and nothing else: a folder's documents are
// one stretch of rows, never a row each, and a library of a million files costs a frame what a
// screenful costs.
class LibraryOutline {
public:
    enum class RowKind : uint8_t {
        Folder,
        File,
    };
    struct Row {
        RowKind kind { RowKind::Folder };
        // Folder levels below the root: a folder's header sits at its own, its documents one
        // further in.
        size_t depth { 0 };
        // The folder of a header, or the folder holding the document.
        document::DirectoryNode const* folder { nullptr };
        // Of a document: its place in the folder's files.
        size_t file { 0 };
    };

    // Builds the list again when the tree changed since the last call (its root's revision, or
    // another root) or a folder was opened or closed; whether it did. The rows point into the
    // tree: they are read only after this call, while the tree stands as it was then.
    bool refresh(document::DirectoryNode const& root);
    size_t row_count() const { return m_row_count; }
    // The row at `index` (below row_count()).
    Row row(size_t index) const;
    // The row of a loaded document; nothing when it is not listed (its folder closed).
    std::optional<size_t> row_of(document::DocumentHandle const&) const;

    // A folder never opened or closed by the user is open.
    bool is_open(std::string_view folder_path) const;
    void set_open(std::string const& folder_path, bool open);

    // How many times the list was built, and how many rows the panel drew in its last frame
    // (those in sight, and the rename field's): for tests.
    size_t builds() const { return m_builds; }
    size_t rows_drawn() const { return m_rows_drawn; }
    void note_drawn(size_t rows) { m_rows_drawn = rows; }

private:
    // A folder's header (one row), or the documents of one folder (a row each).
    struct Stretch {
        size_t first_row { 0 };
        document::DirectoryNode const* folder { nullptr };
        size_t depth { 0 };
        RowKind kind { RowKind::Folder };
    };

    void build(document::DirectoryNode const& root);

    std::vector<Stretch> m_stretches;
    size_t m_row_count { 0 };
    std::optional<uint64_t> m_revision;
    document::DirectoryNode const* m_root { nullptr };
    bool m_stale { true };
    // Looked up by a folder's path as it stands, without a copy.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const { return std::hash<std::string_view> {}(path); }
    };
    std::unordered_set<std::string, PathHash, std::equal_to<>> m_closed;
    size_t m_builds { 0 };
    size_t m_rows_drawn { 0 };
    // The last row_of answer, kept while the list stands.
    mutable std::optional<std::pair<document::DocumentHandle, std::optional<size_t>>> m_found;
};

}
