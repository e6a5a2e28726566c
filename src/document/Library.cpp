#include "document/Library.h"

#include "stdx/Paths.h"
#include "translations/CurrentLocale.h"

namespace quarvel::document {

namespace {

std::string no_folder_label()
{
    return translations::in_current_locale("tools.library.no_folder_opened");
}

// Builds the view of a tree from a queue of its own, the loaded documents' marks left to
// refresh_document; `documents` gets each of their entries.
void build_view(DirectoryNode const& root, LibraryFolderView& out, std::vector<LibraryDocumentView*>& documents)
{
    struct Building {
        DirectoryNode const* node;
        LibraryFolderView* view;
        size_t parent;
        size_t depth;
    };
    constexpr size_t no_parent = SIZE_MAX;
    // In pre-order: every folder comes before the folders below it.
    std::vector<Building> order { { &root, &out, no_parent, 0 } };
    for (size_t i = 0; i < order.size(); ++i) {
        Building const at = order[i];
        DirectoryNode const& node = *at.node;
        LibraryFolderView& view = *at.view;
        view.label = node.name.value_or(std::string());
        view.path = node.path.value_or(std::string());
        view.empty = node.files.empty();
        size_t const shown_children = at.depth < DirectoryNode::max_depth ? node.children.size() : 0;
        // Room for every entry at once: the views of the subfolders stay where they are built.
        view.entries.reserve(shown_children + node.files.size());
        for (size_t child = 0; child < shown_children; ++child)
            view.entries.emplace_back(LibraryFolderView {});
        for (auto const& file : node.files) {
            if (!file.is_loaded()) {
                view.entries.emplace_back(LibraryPendingView { file.pending_path, &file });
                continue;
            }
            LibraryDocumentView entry;
            entry.document = file.document;
            view.entries.emplace_back(std::move(entry));
            documents.push_back(&std::get<LibraryDocumentView>(view.entries.back()));
        }
        for (size_t child = 0; child < shown_children; ++child)
            order.push_back({ &node.children[child], &std::get<LibraryFolderView>(view.entries[child]), i, at.depth + 1 });
    }
    // A folder holds a document when one of those below it does; those come after it.
    for (size_t i = order.size(); i-- > 1;) {
        if (!order[i].view->empty)
            order[order[i].parent].view->empty = false;
    }
}

void refresh_document(LibraryDocumentView& entry)
{
    auto record = entry.document.read();
    if (entry.file_name != record->file_name)
        entry.file_name = record->file_name;
    entry.kind = library_document_kind(*record);
    entry.edited = record->has_unsaved_changes();
}

}

LibraryDocumentKind library_document_kind(OpenDocument const& record)
{
    bool locked = record.locked.has_value();
    if (!record.is_pdf)
        return { LibraryDocumentState::Editable, locked };
    if (!record.pdf_data.pending_ocr.empty())
        return { LibraryDocumentState::Recognizing, false };
    return { LibraryDocumentState::ReadOnly, locked };
}

LibraryFolderView Library::snapshot(DirectoryNode const& node) const
{
    LibraryFolderView view;
    std::vector<LibraryDocumentView*> documents;
    build_view(node, view, documents);
    if (!node.name)
        view.label = no_folder_label();
    for (auto* entry : documents)
        refresh_document(*entry);
    return view;
}

LibraryFolderView const& Library::snapshot()
{
    if (m_view_revision != root.revision()) {
        m_view = LibraryFolderView {};
        m_view_documents.clear();
        build_view(root, m_view, m_view_documents);
        m_view_revision = root.revision();
    }
    // The locale may have changed since.
    if (!root.name)
        m_view.label = no_folder_label();
    for (auto* entry : m_view_documents)
        refresh_document(*entry);
    return m_view;
}

void Library::forget_snapshot()
{
    m_view = LibraryFolderView {};
    m_view_documents.clear();
    m_view_revision.reset();
}

bool Library::lies_in_folder(std::string const& path) const
{
    return root.path && stdx::path_starts_with(path, *root.path);
}

void Library::move_document(DocumentHandle const& handle, std::string new_path)
{
    bool const was_in_library = root.remove_handle(handle);
    {
        auto record = handle.write();
        record->file_name = display_file_name(new_path);
        record->path = new_path;
        record->needs_redraw = true;
    }
    if (was_in_library)
        refile(handle);
}

void Library::refile(DocumentHandle const& handle)
{
    std::optional<std::string> path = handle.read()->path;
    if (!path || !lies_in_folder(*path))
        return;
    root.refile(handle, *path);
}

std::optional<PendingFile> Library::relist_after_save_as(DocumentHandle const& handle, std::string const& old_path)
{
    std::optional<PendingFile> relisted;
    std::vector<DirectoryNode*> stack { &root };
    while (!stack.empty() && !relisted) {
        DirectoryNode* node = stack.back();
        stack.pop_back();
        for (auto& file : node->files) {
            if (file.is_loaded() && file.document == handle) {
                file = LibraryFile::pending(old_path, std::move(file.entry));
                relisted = PendingFile { old_path, std::nullopt, false, std::nullopt, file.entry };
                break;
            }
        }
        for (auto& child : node->children)
            stack.push_back(&child);
    }
    refile(handle);
    return relisted;
}

}
