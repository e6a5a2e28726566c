#include "document/Library.h"

#include "stdx/Paths.h"

namespace quarvel::document {

LibraryDocumentKind library_document_kind(OpenDocument const& record)
{
    bool locked = record.locked.has_value();
    if (!record.is_pdf)
        return { LibraryDocumentState::Editable, locked };
    if (!record.pdf_data.pending_ocr.empty())
        return { LibraryDocumentState::Recognizing, false };
    return { LibraryDocumentState::ReadOnly, locked };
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
                // The caller asks the loader to describe it.
                file.asked = true;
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
