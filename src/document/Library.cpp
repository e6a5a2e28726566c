#include "document/Library.h"

#include "stdx/Paths.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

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

LibraryFolderView Library::snapshot(DirectoryNode const& node) const
{
    LibraryFolderView view;
    if (node.name) {
        view.label = *node.name;
    } else {
        auto locale = translations::current_locale();
        constexpr std::string_view key = "tools.library.no_folder_opened";
        view.label = std::string(translations::translate_with_walk(*locale, key).value_or(key));
    }
    view.path = node.path.value_or(std::string());
    view.empty = node.is_empty();
    view.entries.reserve(node.children.size() + node.files.size());
    for (auto const& child : node.children)
        view.entries.emplace_back(snapshot(child));

    // The rename target's path, read once.
    std::optional<std::string> rename_path;
    if (renaming && !renaming->first.is_null())
        rename_path = renaming->first.read()->path;

    for (auto const& file : node.files) {
        if (!file.is_loaded()) {
            view.entries.emplace_back(LibraryPendingView { file.pending_path, file.kind });
            continue;
        }
        LibraryDocumentView entry;
        entry.document = file.document;
        {
            auto record = file.document.read();
            entry.file_name = record->file_name;
            if (rename_path && record->path && stdx::paths_equal(*rename_path, *record->path))
                entry.rename_text = renaming->second;
            entry.kind = library_document_kind(*record);
            entry.focused = record->focused;
            entry.edited = record->has_unsaved_changes();
        }
        view.entries.emplace_back(std::move(entry));
    }
    return view;
}

}
