#include "document/DirectoryNode.h"

#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "translations/CurrentLocale.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>

namespace quarvel::document {

// A folder's files are held six to a block of the deque.
static_assert(sizeof(LibraryFile) <= 80);

namespace {

bool same_path(std::optional<std::string> const& a, std::string_view b)
{
    return a && stdx::paths_equal(*a, b);
}

// Never the same for two changes, nor for two trees.
uint64_t next_revision()
{
    static std::atomic<uint64_t> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

size_t path_hash(std::string_view path)
{
    return std::hash<std::string_view> {}(path);
}

bool is_folder_name(std::string_view component)
{
    return component != "/" && component != "." && component != "..";
}

// Calls `visit` on the node and every node below it, each before its subfolders and those in
// order, from a stack of its own; `visit` gives false to end the walk.
template<typename Node, typename Visit>
void walk_tree(Node& root, Visit&& visit)
{
    std::vector<Node*> stack { &root };
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (!visit(*node))
            return;
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            stack.push_back(&*child);
    }
}

}

std::string too_deep_refusal(std::string_view path, size_t levels)
{
    std::string_view const name = stdx::file_name_of(path).value_or(path);
    return translations::file_text("errors.library.too_deep", name, stdx::concat({ std::to_string(levels), " > ", std::to_string(DirectoryNode::max_depth) }));
}

DirectoryNode::DirectoryNode()
    : m_revision(next_revision())
{
}

DirectoryNode::DirectoryNode(std::string folder)
    : m_revision(next_revision())
{
    auto last = stdx::file_name_of(folder);
    name = last ? std::string(*last) : translations::in_current_locale("none");
    path = std::move(folder);
}

DirectoryNode::DirectoryNode(std::string folder, std::string_view component)
    : m_revision(next_revision())
{
    name = is_folder_name(component) ? std::string(component) : translations::in_current_locale("none");
    path = std::move(folder);
}

DirectoryNode::~DirectoryNode()
{
    // The subfolders are taken apart here, one at a time, so that a chain of any depth needs
    // no stack: each node reaches its own destructor without children.
    std::vector<DirectoryNode> below = std::move(children);
    while (!below.empty()) {
        DirectoryNode node = std::move(below.back());
        below.pop_back();
        for (auto& child : node.children)
            below.push_back(std::move(child));
        node.children.clear();
    }
}

DirectoryNode::DirectoryNode(DirectoryNode&& other) noexcept
    : m_revision(next_revision())
{
    swap(other);
}

DirectoryNode& DirectoryNode::operator=(DirectoryNode&& other) noexcept
{
    if (this != &other) {
        // What this node held goes with `taken`, taken apart without recursion.
        DirectoryNode taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void DirectoryNode::swap(DirectoryNode& other) noexcept
{
    std::swap(files, other.files);
    std::swap(children, other.children);
    std::swap(name, other.name);
    std::swap(path, other.path);
    std::swap(m_revision, other.m_revision);
    std::swap(m_child_index, other.m_child_index);
    std::swap(m_indexed_children, other.m_indexed_children);
    std::swap(m_pending_index, other.m_pending_index);
    std::swap(m_pending_index_stale, other.m_pending_index_stale);
    std::swap(m_pending_sorted, other.m_pending_sorted);
    std::swap(m_loaded, other.m_loaded);
    std::swap(m_loaded_revision, other.m_loaded_revision);
    // The walk kept points at nodes where they stood: it is made again.
    m_described = {};
    other.m_described = {};
    m_asked = {};
    other.m_asked = {};
}

void DirectoryNode::changed()
{
    m_revision = next_revision();
    // The handles kept for the last answer go at once: a record taken out is not held here.
    m_loaded.clear();
    m_loaded_revision.reset();
}

DirectoryNode* DirectoryNode::existing_child(std::string_view component)
{
    // Subfolders made elsewhere than by child_for are indexed by their last component.
    if (m_indexed_children != children.size()) {
        m_child_index.clear();
        for (size_t i = 0; i < children.size(); ++i) {
            if (!children[i].path)
                continue;
            auto const parts = stdx::path_components(*children[i].path);
            if (!parts.empty())
                m_child_index.emplace(std::string(parts.back()), i);
        }
        m_indexed_children = children.size();
    }
    auto found = m_child_index.find(std::string(component));
    return found == m_child_index.end() ? nullptr : &children[found->second];
}

DirectoryNode& DirectoryNode::child_for(std::string_view component)
{
    if (auto* existing = existing_child(component))
        return *existing;
    children.push_back(DirectoryNode(stdx::join_path(path.value_or(std::string()), component), component));
    m_child_index.emplace(std::string(component), children.size() - 1);
    m_indexed_children = children.size();
    return children.back();
}

DirectoryNode& DirectoryNode::placement(std::optional<std::string_view> document_path, bool make, size_t* too_deep)
{
    auto parent = document_path ? stdx::parent_path(*document_path) : std::nullopt;
    // A document without a parent folder, or a node without a path, stays where it starts; so
    // does a path outside the node: no folder nodes are made for it.
    if (!parent || !path || !stdx::path_starts_with(*parent, *path))
        return *this;
    // The components are taken once: each level costs one lookup, whatever the depth.
    auto const folders = stdx::path_components(*parent);
    size_t const own = stdx::path_components(*path).size();
    if (folders.size() <= own)
        return *this;
    if (folders.size() - own > max_depth) {
        if (too_deep)
            *too_deep = folders.size() - own;
        return *this;
    }
    DirectoryNode* node = this;
    for (size_t level = own; level < folders.size(); ++level) {
        DirectoryNode* next = make ? &node->child_for(folders[level]) : node->existing_child(folders[level]);
        if (!next)
            break;
        node = next;
    }
    return *node;
}

DocumentHandle DirectoryNode::add_document(OpenDocument record)
{
    std::optional<std::string> path = record.path;
    auto handle = placement(path, true).attach_document(std::move(record));
    changed();
    return handle;
}

void DirectoryNode::insert_path(std::string document_path)
{
    size_t too_deep = 0;
    DirectoryNode& node = placement(std::string_view(document_path), true, &too_deep);
    LibraryFile* added = node.attach_path(document_path);
    // Registered to be opened: the loader loads it rather than describe it.
    if (added)
        added->asked = true;
    if (added && too_deep)
        added->refusal = std::make_shared<std::string const>(too_deep_refusal(document_path, too_deep));
    changed();
}

void DirectoryNode::insert_paths(std::vector<PendingFile> found, std::vector<LibraryFile>& added)
{
    if (found.empty())
        return;
    // The folder nodes are made first, so that the nodes met below stay where they are.
    for (auto const& file : found)
        (void)placement(std::string_view(file.path), true);
    // The paths of the loaded documents, few; a pending one is found by its folder's index, so a
    // folder of a million files costs a batch no walk of what it held before.
    std::set<std::string, stdx::PathLess> loaded;
    for (auto const& handle : loaded_documents()) {
        if (auto const& path = handle.read()->path)
            loaded.insert(*path);
    }
    std::vector<size_t> too_deep(found.size(), 0);
    std::unordered_map<DirectoryNode*, std::vector<size_t>> by_folder;
    for (size_t i = 0; i < found.size(); ++i)
        by_folder[&placement(std::string_view(found[i].path), false, &too_deep[i])].push_back(i);

    std::vector<std::optional<LibraryFile>> taken(found.size());
    for (auto& [node, indices] : by_folder) {
        // In path order, the first of two equal paths kept.
        std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) { return stdx::PathLess {}(found[a].path, found[b].path); });
        std::vector<LibraryFile> fresh;
        fresh.reserve(indices.size());
        for (size_t i : indices) {
            auto& file = found[i];
            if (!fresh.empty() && fresh.back().has_pending_path(file.path))
                continue;
            if (node->pending_here(file.path) || loaded.contains(file.path))
                continue;
            LibraryFile entry = LibraryFile::pending(file.path, std::move(file.entry));
            if (file.refusal)
                entry.refusal = std::make_shared<std::string const>(std::move(*file.refusal));
            else if (too_deep[i])
                entry.refusal = std::make_shared<std::string const>(too_deep_refusal(file.path, too_deep[i]));
            taken[i] = entry;
            fresh.push_back(std::move(entry));
        }
        node->merge_pending(std::move(fresh));
    }
    for (auto& entry : taken) {
        if (entry)
            added.push_back(std::move(*entry));
    }
    // Pending entries only: the loaded documents gathered before are still all there are.
    bool const loaded_kept = m_loaded_revision == m_revision;
    auto kept = std::move(m_loaded);
    changed();
    if (loaded_kept) {
        m_loaded = std::move(kept);
        m_loaded_revision = m_revision;
    }
}

void DirectoryNode::merge_pending(std::vector<LibraryFile> fresh)
{
    if (fresh.empty())
        return;
    auto listed_after = [](std::string_view path, LibraryFile const& file) {
        if (!file.is_loaded())
            return stdx::PathLess {}(path, file.pending_path());
        return stdx::PathLess {}(path, file.document.read()->path.value_or(std::string()));
    };
    // Files listed after those before them, as a folder's listing comes, are appended.
    if (files.empty() || !listed_after(fresh.front().pending_path(), files.back())) {
        for (auto& file : fresh) {
            files.push_back(std::move(file));
            if (!m_pending_index_stale)
                m_pending_index.push_back(pending_key(files.back().pending_path(), files.size() - 1));
        }
        // One merge a batch.
        if (!m_pending_index_stale)
            sort_pending_index();
        return;
    }
    // Otherwise each takes its place in path order among the files listed before it (an
    // archive's entries out of order, a file made meanwhile): one merge from the back, so a
    // batch costs the folder one pass, whatever its order.
    size_t existing = files.size();
    size_t next = fresh.size();
    files.resize(files.size() + fresh.size());
    for (size_t at = files.size(); next > 0;) {
        --at;
        if (existing > 0 && listed_after(fresh[next - 1].pending_path(), files[existing - 1]))
            files[at] = std::move(files[--existing]);
        else
            files[at] = std::move(fresh[--next]);
    }
    m_pending_index_stale = true;
}

void DirectoryNode::add_pending(LibraryFile file)
{
    files.push_back(std::move(file));
    if (m_pending_index_stale)
        return;
    m_pending_index.push_back(pending_key(files.back().pending_path(), files.size() - 1));
    // A lookup reads the unsorted tail through: it stays short.
    if (m_pending_index.size() - m_pending_sorted > 256)
        sort_pending_index();
}

void DirectoryNode::sort_pending_index()
{
    auto const middle = m_pending_index.begin() + static_cast<std::ptrdiff_t>(m_pending_sorted);
    std::sort(middle, m_pending_index.end());
    std::inplace_merge(m_pending_index.begin(), middle, m_pending_index.end());
    m_pending_sorted = m_pending_index.size();
}

DirectoryNode::PendingKey DirectoryNode::pending_key(std::string_view path, size_t index)
{
    // The high bits, which a 64-bit hash mixes best.
    return { static_cast<uint32_t>(path_hash(path) >> 32), static_cast<uint32_t>(index) };
}

LibraryFile* DirectoryNode::find_pending(std::string_view document_path)
{
    return placement(document_path, false).pending_here(document_path);
}

LibraryFile* DirectoryNode::pending_here(std::string_view document_path)
{
    if (m_pending_index_stale) {
        m_pending_index.clear();
        for (size_t i = 0; i < files.size(); ++i) {
            if (!files[i].is_loaded())
                m_pending_index.push_back(pending_key(files[i].pending_path(), i));
        }
        std::sort(m_pending_index.begin(), m_pending_index.end());
        m_pending_sorted = m_pending_index.size();
        m_pending_index_stale = false;
    }
    // The paths come from the same listing: compared as written.
    auto const hash = pending_key(document_path, 0).hash;
    auto const matches = [&](PendingKey const& key) -> LibraryFile* {
        auto& file = files[key.index];
        return key.hash == hash && !file.is_loaded() && file.pending_path() == document_path ? &file : nullptr;
    };
    auto const sorted_end = m_pending_index.begin() + static_cast<std::ptrdiff_t>(m_pending_sorted);
    for (auto it = std::lower_bound(m_pending_index.begin(), sorted_end, PendingKey { hash, 0 }); it != sorted_end && it->hash == hash; ++it) {
        if (auto* file = matches(*it))
            return file;
    }
    for (auto it = sorted_end; it != m_pending_index.end(); ++it) {
        if (auto* file = matches(*it))
            return file;
    }
    return nullptr;
}

LibraryFile const* DirectoryNode::pending_file(std::string_view document_path) const
{
    return const_cast<DirectoryNode*>(this)->find_pending(document_path);
}

void DirectoryNode::describe(std::string_view document_path, LibraryDocumentKind kind)
{
    // Not a change of what the tree holds: views read it from the entry.
    if (auto* file = find_pending(document_path))
        file->kind = kind;
}

bool DirectoryNode::fail_description(std::string_view document_path)
{
    auto* file = find_pending(document_path);
    if (file)
        file->undescribed = true;
    return file != nullptr;
}

void DirectoryNode::DescribedSoFar::follow(DirectoryNode const& root)
{
    if (revision == root.m_revision)
        return;
    *this = {};
    revision = root.m_revision;
    walk_tree(root, [&](DirectoryNode const& node) {
        folders.push_back(&node);
        return true;
    });
}

bool DirectoryNode::all_described() const
{
    // An entry once described stays so until the tree changes: the walk goes on from the first
    // entry it found waiting, so asking every frame costs the tree one walk in all.
    m_described.follow(*this);
    auto& at = m_described;
    for (; at.folder < at.folders.size(); ++at.folder, at.file = 0) {
        auto const& files = at.folders[at.folder]->files;
        for (; at.file < files.size(); ++at.file) {
            auto const& file = files[at.file];
            if (!file.is_loaded() && !file.kind && !file.undescribed && !file.refusal)
                return false;
        }
    }
    return true;
}

std::vector<PendingFile> DirectoryNode::take_undescribed(size_t count)
{
    std::vector<PendingFile> taken;
    m_asked.follow(*this);
    auto& at = m_asked;
    for (; at.folder < at.folders.size() && taken.size() < count; ++at.folder, at.file = 0) {
        // The nodes are this tree's own, walked from this node.
        auto& files = const_cast<DirectoryNode*>(at.folders[at.folder])->files;
        for (; at.file < files.size() && taken.size() < count; ++at.file) {
            auto& file = files[at.file];
            if (file.is_loaded() || file.kind || file.undescribed || file.refusal || file.asked)
                continue;
            file.asked = true;
            taken.push_back(PendingFile { file.pending_path(), std::nullopt, false, std::nullopt, file.entry, std::nullopt });
        }
        if (taken.size() >= count)
            break;
    }
    return taken;
}

DocumentHandle DirectoryNode::attach_document(OpenDocument record)
{
    if (record.path) {
        for (auto& file : files) {
            if (file.is_loaded()) {
                if (same_path(file.document.read()->path, *record.path))
                    return file.document;
            } else if (file.has_pending_path(*record.path)) {
                // Its index entry stays: it is passed over now that the entry is loaded. An
                // archive's entry is kept, for the row to list it again after a Save As.
                auto entry = std::move(file.entry);
                file = LibraryFile::loaded(DocumentHandle::make(std::move(record)));
                file.entry = std::move(entry);
                return file.document;
            }
        }
    }
    files.push_back(LibraryFile::loaded(DocumentHandle::make(std::move(record))));
    return files.back().document;
}

LibraryFile* DirectoryNode::attach_path(std::string document_path)
{
    for (auto const& file : files) {
        bool present = file.is_loaded() ? same_path(file.document.read()->path, document_path) : file.has_pending_path(document_path);
        if (present)
            return nullptr;
    }
    add_pending(LibraryFile::pending(std::move(document_path)));
    return &files.back();
}

void DirectoryNode::remove_document(std::string_view document_path)
{
    DirectoryNode& node = placement(document_path, false);
    std::erase_if(node.files, [&](LibraryFile const& file) {
        return file.is_loaded() ? same_path(file.document.read()->path, document_path) : file.has_pending_path(document_path);
    });
    node.m_pending_index_stale = true;
    changed();
}

void DirectoryNode::remove_pending(std::string_view document_path)
{
    DirectoryNode& node = placement(document_path, false);
    std::erase_if(node.files, [&](LibraryFile const& file) {
        return !file.is_loaded() && file.has_pending_path(document_path);
    });
    node.m_pending_index_stale = true;
    changed();
}

bool DirectoryNode::remove_handle(DocumentHandle const& handle)
{
    bool removed = false;
    walk_tree(*this, [&](DirectoryNode& node) {
        auto found = std::find_if(node.files.begin(), node.files.end(), [&](LibraryFile const& file) { return file.document == handle; });
        if (found == node.files.end())
            return true;
        node.files.erase(found);
        node.m_pending_index_stale = true;
        removed = true;
        return false;
    });
    if (removed)
        changed();
    return removed;
}

void DirectoryNode::refile(DocumentHandle const& handle, std::string const& document_path)
{
    remove_handle(handle);
    // Placed as a new entry would be; the entry of the path then takes this very record.
    insert_path(document_path);
    walk_tree(*this, [&](DirectoryNode& node) {
        for (auto& file : node.files) {
            bool const same = file.is_loaded() ? same_path(file.document.read()->path, document_path) : file.has_pending_path(document_path);
            if (same) {
                file = LibraryFile::loaded(handle);
                return false;
            }
        }
        return true;
    });
    changed();
}

std::vector<LibraryFile> DirectoryNode::all_files() const
{
    std::vector<LibraryFile> all;
    walk_tree(*this, [&](DirectoryNode const& node) {
        all.insert(all.end(), node.files.begin(), node.files.end());
        return true;
    });
    return all;
}

std::vector<DocumentHandle> const& DirectoryNode::loaded_documents() const
{
    if (m_loaded_revision == m_revision)
        return m_loaded;
    m_loaded.clear();
    walk_tree(*this, [&](DirectoryNode const& node) {
        for (auto const& file : node.files) {
            if (file.is_loaded())
                m_loaded.push_back(file.document);
        }
        return true;
    });
    m_loaded_revision = m_revision;
    return m_loaded;
}

bool DirectoryNode::holds(DocumentHandle const& handle) const
{
    auto const& loaded = loaded_documents();
    return !handle.is_null() && std::find(loaded.begin(), loaded.end(), handle) != loaded.end();
}

bool DirectoryNode::is_empty() const
{
    bool empty = true;
    walk_tree(*this, [&](DirectoryNode const& node) {
        empty = node.files.empty();
        return empty;
    });
    return empty;
}

}
