#pragma once

#include "document/ArchiveEntry.h"
#include "document/LibraryDocumentKind.h"
#include "document/OpenDocument.h"
#include "document/PendingFile.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::document {

// A path held as one block of its bytes, nothing when empty: a file's record keeps a pointer
// for it, not a whole string.
class ListedPath {
public:
    ListedPath() = default;
    explicit ListedPath(std::string_view text)
    {
        if (text.empty())
            return;
        m_text = std::make_unique_for_overwrite<char[]>(text.size() + 1);
        std::memcpy(m_text.get(), text.data(), text.size());
        m_text[text.size()] = '\0';
    }
    ListedPath(ListedPath const& other)
        : ListedPath(other.view())
    {
    }
    ListedPath(ListedPath&&) noexcept = default;
    ListedPath& operator=(ListedPath const& other)
    {
        if (this != &other)
            *this = ListedPath(other.view());
        return *this;
    }
    ListedPath& operator=(ListedPath&&) noexcept = default;

    std::string_view view() const { return m_text ? std::string_view(m_text.get()) : std::string_view(); }
    bool empty() const { return !m_text; }

private:
    std::unique_ptr<char[]> m_text;
};

// A document of the library: loaded (its path is the record's), or listed by path until it is
// opened. A folder may hold a million: its fields are packed, 80 bytes in all.
struct LibraryFile {
    // Null for a pending entry.
    DocumentHandle document;
    // Of a pending entry: its path, unless it is its archive entry's path, which is not kept
    // twice (a million-entry archive would hold a million copies of its folder's path).
    ListedPath listed_path;
    // Of an entry of a .zip library (pending, or loaded from it): the archive's entry, which has
    // no file of its own.
    std::optional<ArchiveEntry> entry;
    // Of a pending entry: why it is listed but never opened (it lies too deep, or its archive
    // holds two entries of its name); null for nearly every entry, so it costs them a pointer.
    std::shared_ptr<std::string const> refusal;
    // Of a pending entry: what the loader found it to be, once it described it, or that it
    // could not (the reason went to the errors).
    std::optional<LibraryDocumentKind> kind;
    bool undescribed { false };
    // Of a pending entry: the loader was asked to describe it.
    bool asked { false };

    static LibraryFile loaded(DocumentHandle handle)
    {
        LibraryFile file;
        file.document = std::move(handle);
        return file;
    }
    static LibraryFile pending(std::string_view path, std::optional<ArchiveEntry> entry = {})
    {
        LibraryFile file;
        if (!entry || entry->path() != path)
            file.listed_path = ListedPath(path);
        file.entry = std::move(entry);
        return file;
    }
    bool is_loaded() const { return !document.is_null(); }
    // Of a pending entry: its path.
    std::string pending_path() const { return listed_path.empty() && entry ? entry->path() : std::string(listed_path.view()); }
    // Of a pending entry: whether its path is this one, compared component by component.
    bool has_pending_path(std::string_view path) const { return listed_path.empty() && entry ? entry->has_path(path) : stdx::paths_equal(listed_path.view(), path); }
};

// One folder of the library tree: the documents directly in it and its subfolders, each in
// the order they were added. Paths are compared component by component. Every walk of the tree
// keeps its own stack, and a tree is taken apart the same way, so no depth costs the thread's
// stack; the tree itself holds at most `max_depth` folder levels below the node it is filled
// from.
struct DirectoryNode {
    // Folder levels below the root. A document deeper than that is listed at the root, refused.
    static constexpr size_t max_depth = 256;

    // In blocks: a folder of a million files grows without moving them, or holding room for
    // more than it has.
    std::deque<LibraryFile> files;
    std::vector<DirectoryNode> children;
    std::optional<std::string> name;
    std::optional<std::string> path;

    // The empty node: no files, no children, no name, no path.
    DirectoryNode();
    // A node for a folder, named after its last component (the text of "none" when that is no
    // name).
    explicit DirectoryNode(std::string path);
    ~DirectoryNode();
    DirectoryNode(DirectoryNode&&) noexcept;
    DirectoryNode& operator=(DirectoryNode&&) noexcept;
    DirectoryNode(DirectoryNode const&) = delete;
    DirectoryNode& operator=(DirectoryNode const&) = delete;

    // A number that changes with every change of what the tree holds (its folders and entries,
    // not what the loader found a pending entry to be) made through this node, and that no
    // other node ever had: what is built from a tree is kept while its root's revision stays.
    uint64_t revision() const { return m_revision; }

    // Files a loaded document below this node, making the missing folder nodes. Gives the
    // handle the tree holds for its path: a new one, or the first record's, when the tree had
    // it loaded already (the new record is then dropped).
    DocumentHandle add_document(OpenDocument);
    // Registers a document by path below this node, unless it is there already; it is opened,
    // and never given to the loader to describe.
    void insert_path(std::string path);
    // Registers many at once, each unless it is there already (a folder's files, an archive's
    // entries); the new ones are appended to `added`. One that lies too deep is listed here,
    // refused.
    void insert_paths(std::vector<PendingFile> files, std::vector<LibraryFile>& added);
    // The pending entry of this path; null when there is none.
    LibraryFile const* pending_file(std::string_view path) const;
    // Notes what the loader found a pending entry to be, or that it could not say.
    void describe(std::string_view path, LibraryDocumentKind);
    // False when no pending entry has the path.
    bool fail_description(std::string_view path);
    // Whether the loader described (or failed to describe, or may not describe) every pending
    // entry below.
    bool all_described() const;
    // Up to `count` pending entries below that the loader was not asked to describe yet, in
    // the order of all_files, each marked as asked: the loader is given a few at a time. While
    // the tree stays, each call goes on from where the last one stopped.
    std::vector<PendingFile> take_undescribed(size_t count);
    // Takes the document of this path out of the tree, loaded or pending (its file is gone);
    // folders stay.
    void remove_document(std::string_view path);
    // Takes the pending entry of this path out of the tree (its load failed).
    void remove_pending(std::string_view path);
    // Takes this loaded document out of the tree, wherever it is; false when it is not there.
    bool remove_handle(DocumentHandle const&);
    // Files this open record under its path, in place of any other entry of that path.
    void refile(DocumentHandle const&, std::string const& path);

    // The files of this node, then those of each subfolder in order.
    std::vector<LibraryFile> all_files() const;
    // The loaded documents below, in the order of all_files; kept until the tree changes.
    std::vector<DocumentHandle> const& loaded_documents() const;
    // Whether this loaded document is in the tree.
    bool holds(DocumentHandle const&) const;
    // No file anywhere below.
    bool is_empty() const;

private:
    DirectoryNode(std::string path, std::string_view component);
    void changed();
    void swap(DirectoryNode&) noexcept;
    DocumentHandle attach_document(OpenDocument);
    // The new pending entry; null when the path was there already.
    LibraryFile* attach_path(std::string path);
    void add_pending(LibraryFile);
    // Merges the index's unsorted tail into its sorted part.
    void sort_pending_index();
    // The subfolder made for this component of a path, made when missing.
    DirectoryNode& child_for(std::string_view component);
    DirectoryNode* existing_child(std::string_view component);
    // Where the document of a path is filed: the node of its folder (made on the way when
    // `make` says so; the deepest one there is when not), or this node for a path that lies
    // outside it, has no folder, or lies deeper than max_depth levels (`too_deep` then tells
    // how many).
    DirectoryNode& placement(std::optional<std::string_view> path, bool make, size_t* too_deep = nullptr);
    LibraryFile* find_pending(std::string_view path);
    // The pending entry of this path among this node's own files; null when there is none.
    LibraryFile* pending_here(std::string_view path);
    // Adds pending entries in path order (they come sorted) to this node's own files.
    void merge_pending(std::vector<LibraryFile>);

    uint64_t m_revision;
    // Subfolders by the component they were made for; rebuilt when it misses some.
    std::unordered_map<std::string, size_t> m_child_index;
    size_t m_indexed_children { 0 };
    // Pending entries of `files` by 32 bits of the hash of their path text, sorted by it up to
    // `m_pending_sorted` and appended after; rebuilt after entries leave.
    struct PendingKey {
        uint32_t hash { 0 };
        uint32_t index { 0 };
        auto operator<=>(PendingKey const&) const = default;
    };
    static PendingKey pending_key(std::string_view path, size_t index);
    std::vector<PendingKey> m_pending_index;
    size_t m_pending_sorted { 0 };
    bool m_pending_index_stale { true };
    mutable std::vector<DocumentHandle> m_loaded;
    mutable std::optional<uint64_t> m_loaded_revision;
    // How far a walk over the tree's entries has come, for the revision it walked.
    struct DescribedSoFar {
        // Starts again from the first folder when the tree of `root` changed.
        void follow(DirectoryNode const& root);

        std::optional<uint64_t> revision;
        std::vector<DirectoryNode const*> folders;
        size_t folder { 0 };
        size_t file { 0 };
    };
    mutable DescribedSoFar m_described;
    DescribedSoFar m_asked;
};

// Why a document `levels` folders deep is refused, named by its file name.
std::string too_deep_refusal(std::string_view path, size_t levels);

}
