#include "document/DirectoryNode.h"

#include "stdx/Paths.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

#include <map>
#include <set>

namespace quarvel::document {

namespace {

std::string translated(std::string_view key)
{
    auto locale = translations::current_locale();
    auto text = translations::translate_with_walk(*locale, key);
    return std::string(text ? *text : key);
}

bool same_path(std::optional<std::string> const& a, std::string_view b)
{
    return a && stdx::paths_equal(*a, b);
}

}

DirectoryNode::DirectoryNode(std::string folder)
{
    auto last = stdx::file_name_of(folder);
    name = last ? std::string(*last) : translated("none");
    path = std::move(folder);
}

DirectoryNode& DirectoryNode::placement(std::optional<std::string_view> document_path)
{
    DirectoryNode* node = this;
    auto parent = document_path ? stdx::parent_path(*document_path) : std::nullopt;
    // A document without a parent folder, or a node without a path, stays where it starts.
    if (!parent)
        return *node;
    auto const folder = stdx::path_components(*parent);
    while (node->path) {
        // A path outside the node stays at it: no folder nodes are made for it.
        if (stdx::paths_equal(*node->path, *parent) || !stdx::path_starts_with(*parent, *node->path))
            return *node;
        DirectoryNode* next = nullptr;
        for (auto& child : node->children) {
            if (child.path && stdx::path_starts_with(*parent, *child.path)) {
                next = &child;
                break;
            }
        }
        if (next) {
            node = next;
            continue;
        }
        size_t depth = stdx::path_components(*node->path).size();
        if (folder.size() <= depth)
            return *node;
        std::string child_path = stdx::join_path(*node->path, folder[depth]);
        node->children.emplace_back(std::move(child_path));
        node = &node->children.back();
    }
    return *node;
}

DocumentHandle DirectoryNode::add_document(OpenDocument record)
{
    std::optional<std::string> path = record.path;
    return placement(path).attach_document(std::move(record));
}

void DirectoryNode::insert_path(std::string document_path)
{
    DirectoryNode& node = placement(std::string_view(document_path));
    node.attach_path(std::move(document_path));
}

void DirectoryNode::insert_paths(std::vector<PendingFile> found, std::vector<LibraryFile>& added)
{
    // The folder nodes are made first, so that the nodes met below stay where they are.
    for (auto const& file : found)
        (void)placement(std::string_view(file.path));
    // Each node's paths are gathered once: a folder of thousands costs no scan per file.
    std::map<DirectoryNode const*, std::set<std::string, stdx::PathLess>> known;
    for (auto& file : found) {
        DirectoryNode& node = placement(std::string_view(file.path));
        auto [paths, fresh] = known.try_emplace(&node);
        if (fresh) {
            for (auto const& existing : node.files) {
                if (!existing.is_loaded())
                    paths->second.insert(existing.pending_path);
                else if (auto const& path = existing.document.read()->path)
                    paths->second.insert(*path);
            }
        }
        if (!paths->second.insert(file.path).second)
            continue;
        std::shared_ptr<std::string const> content;
        if (file.content)
            content = std::make_shared<std::string const>(std::move(*file.content));
        node.files.push_back(LibraryFile::pending(std::move(file.path), std::move(content)));
        added.push_back(node.files.back());
    }
}

LibraryFile* DirectoryNode::find_pending(std::string_view document_path)
{
    // The paths come from the same listing: compared as written.
    for (auto& file : holder_of(document_path).files) {
        if (!file.is_loaded() && file.pending_path == document_path)
            return &file;
    }
    return nullptr;
}

LibraryFile const* DirectoryNode::pending_file(std::string_view document_path) const
{
    return const_cast<DirectoryNode*>(this)->find_pending(document_path);
}

void DirectoryNode::describe(std::string_view document_path, LibraryDocumentKind kind)
{
    if (auto* file = find_pending(document_path))
        file->kind = kind;
}

void DirectoryNode::fail_description(std::string_view document_path)
{
    if (auto* file = find_pending(document_path))
        file->undescribed = true;
}

bool DirectoryNode::all_described() const
{
    for (auto const& file : files) {
        if (!file.is_loaded() && !file.kind && !file.undescribed)
            return false;
    }
    for (auto const& child : children) {
        if (!child.all_described())
            return false;
    }
    return true;
}

DocumentHandle DirectoryNode::attach_document(OpenDocument record)
{
    if (record.path) {
        for (auto& file : files) {
            if (file.is_loaded()) {
                if (same_path(file.document.read()->path, *record.path))
                    return file.document;
            } else if (stdx::paths_equal(file.pending_path, *record.path)) {
                file = LibraryFile::loaded(DocumentHandle::make(std::move(record)));
                return file.document;
            }
        }
    }
    files.push_back(LibraryFile::loaded(DocumentHandle::make(std::move(record))));
    return files.back().document;
}

void DirectoryNode::attach_path(std::string document_path)
{
    for (auto const& file : files) {
        bool present = file.is_loaded() ? same_path(file.document.read()->path, document_path) : stdx::paths_equal(file.pending_path, document_path);
        if (present)
            return;
    }
    files.push_back(LibraryFile::pending(std::move(document_path)));
}

DirectoryNode& DirectoryNode::holder_of(std::string_view document_path)
{
    DirectoryNode* node = this;
    auto parent = stdx::parent_path(document_path);
    while (parent) {
        DirectoryNode* next = nullptr;
        for (auto& child : node->children) {
            if (child.path && stdx::path_starts_with(*parent, *child.path)) {
                next = &child;
                break;
            }
        }
        if (!next)
            break;
        node = next;
    }
    return *node;
}

void DirectoryNode::remove_document(std::string_view document_path)
{
    std::erase_if(holder_of(document_path).files, [&](LibraryFile const& file) {
        return file.is_loaded() ? same_path(file.document.read()->path, document_path) : stdx::paths_equal(file.pending_path, document_path);
    });
}

void DirectoryNode::remove_pending(std::string_view document_path)
{
    std::erase_if(holder_of(document_path).files, [&](LibraryFile const& file) {
        return !file.is_loaded() && stdx::paths_equal(file.pending_path, document_path);
    });
}

bool DirectoryNode::remove_handle(DocumentHandle const& handle)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->document == handle) {
            files.erase(it);
            return true;
        }
    }
    for (auto& child : children) {
        if (child.remove_handle(handle))
            return true;
    }
    return false;
}

std::vector<LibraryFile> DirectoryNode::all_files() const
{
    std::vector<LibraryFile> all = files;
    for (auto const& child : children) {
        auto below = child.all_files();
        all.insert(all.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    }
    return all;
}

bool DirectoryNode::holds(DocumentHandle const& handle) const
{
    for (auto const& file : files) {
        if (file.document == handle)
            return true;
    }
    for (auto const& child : children) {
        if (child.holds(handle))
            return true;
    }
    return false;
}

bool DirectoryNode::is_empty() const
{
    if (!files.empty())
        return false;
    for (auto const& child : children) {
        if (!child.is_empty())
            return false;
    }
    return true;
}

}
