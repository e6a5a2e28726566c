/*
 * Flattens the library's folder tree into numbered rows and answers which row lies where. Rows are
 * kept as stretches, one for a header and one for all the documents of a folder, so the list grows
 * with the folders and not with the files. refresh comes first in a frame and rebuilds only on a
 * change; row and row_of then read that list. set_open merely marks the list stale, so the rows
 * already handed out stand until the next refresh.
 */
#include "quarvel/panels/LibraryOutline.h"

#include <algorithm>

namespace quarvel::app {

using document::DirectoryNode;

bool LibraryOutline::refresh(DirectoryNode const& root)
{
    if (!m_stale && m_root == &root && m_revision == root.revision())
        return false;
    build(root);
    m_root = &root;
    m_revision = root.revision();
    m_stale = false;
    // The remembered answer is a row number of the old list, so it must go with it.
    m_found.reset();
    ++m_builds;
    return true;
}

void LibraryOutline::build(DirectoryNode const& root)
{
    m_stretches.clear();
    m_row_count = 0;

    // Every folder shown at most, each after the one above it, with its subfolders side by side
    // (breadth first, from a queue of its own: no depth costs the stack).
    struct Placed {
        DirectoryNode const* node;
        size_t parent;
        size_t first_child;
        size_t depth;
    };
    constexpr size_t no_parent = SIZE_MAX;
    std::vector<Placed> order { { &root, no_parent, 0, 0 } };
    for (size_t i = 0; i < order.size(); ++i) {
        // Set just before the subfolders are appended, so subfolder k lies at first_child + k. For
        // a root holding A and B, with C inside A, the order is root 0, A 1, B 2, C 3, and
        // first_child is 1 for the root and 3 for A. Entries are reached by index because
        // push_back may move them.
        order[i].first_child = order.size();
        if (order[i].depth >= DirectoryNode::max_depth)
            continue;
        for (auto const& child : order[i].node->children)
            order.push_back({ &child, i, 0, order[i].depth + 1 });
    }
    // Which of them hold a document somewhere below: settled from the end, each folder after
    // its subfolders.
    std::vector<bool> holds(order.size(), false);
    for (size_t i = order.size(); i-- > 0;) {
        if (!order[i].node->files.empty())
            holds[i] = true;
        // With a file in C alone, C marks A and A marks the root, while B stays unmarked and gets
        // no row.
        if (holds[i] && order[i].parent != no_parent)
            holds[order[i].parent] = true;
    }

    // Then the rows, depth first: a header, and while its folder is open its subfolders, then
    // its documents.
    struct Visit {
        size_t at;
        bool documents;
    };
    std::vector<Visit> stack { { 0, false } };
    while (!stack.empty()) {
        Visit const visit = stack.back();
        stack.pop_back();
        Placed const& placed = order[visit.at];
        DirectoryNode const& node = *placed.node;
        if (visit.documents) {
            if (!node.files.empty()) {
                m_stretches.push_back({ m_row_count, &node, placed.depth + 1, RowKind::File });
                m_row_count += node.files.size();
            }
            continue;
        }
        if (!holds[visit.at])
            continue;
        m_stretches.push_back({ m_row_count, &node, placed.depth, RowKind::Folder });
        ++m_row_count;
        if (!is_open(node.path ? std::string_view(*node.path) : std::string_view()))
            continue;
        // Pushed first, so it is popped last and the documents come below all the subfolders.
        stack.push_back({ visit.at, true });
        // Must stop at the same depth as the first pass, which placed no subfolders there:
        // first_child would lead to other folders.
        size_t const children = placed.depth < DirectoryNode::max_depth ? node.children.size() : 0;
        // Pushed in reverse, so they are popped in the tree's order.
        for (size_t child = children; child-- > 0;)
            stack.push_back({ placed.first_child + child, false });
    }
}

LibraryOutline::Row LibraryOutline::row(size_t index) const
{
    // Finds the first stretch starting after `index`; the one before it holds the row. With
    // stretches starting at 0, 1, 2, 3 and 6, row 4 falls in the one at 3, as its file 1. An index
    // at or past row_count() is not caught, and an empty list has no stretch to step back to.
    auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), index, [](size_t row, Stretch const& stretch) { return row < stretch.first_row; });
    Stretch const& stretch = *std::prev(after);
    return Row { stretch.kind, stretch.depth, stretch.folder, index - stretch.first_row };
}

std::optional<size_t> LibraryOutline::row_of(document::DocumentHandle const& handle) const
{
    if (m_found && m_found->first == handle)
        return m_found->second;
    std::optional<size_t> found;
    for (auto const& stretch : m_stretches) {
        if (stretch.kind != RowKind::File)
            continue;
        auto const& files = stretch.folder->files;
        for (size_t i = 0; i < files.size() && !found; ++i) {
            if (files[i].is_loaded() && files[i].document == handle)
                found = stretch.first_row + i;
        }
        if (found)
            break;
    }
    // A miss is remembered too, so asking every frame for a document in a closed folder searches
    // only once.
    m_found = std::pair(handle, found);
    return found;
}

bool LibraryOutline::is_open(std::string_view folder_path) const
{
    return m_closed.empty() || !m_closed.contains(folder_path);
}

void LibraryOutline::set_open(std::string const& folder_path, bool open)
{
    // The set holds closed folders, so opening erases and closing inserts; repeating the current
    // state changes nothing and causes no rebuild.
    bool const changed = open ? m_closed.erase(folder_path) > 0 : m_closed.insert(folder_path).second;
    if (changed)
        m_stale = true;
}

}
