#include "document/LibraryActions.h"

#include "document/FileStamp.h"
#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"
#include "translations/CurrentLocale.h"

#include <sys/stat.h>

namespace quarvel::document {

namespace {

std::optional<std::string> path_of(DocumentHandle const& handle)
{
    return handle.read()->path;
}

}

stdx::ErrorOr<std::optional<std::string>> duplicate_document(DocumentHandle const& handle, std::string_view copy_text)
{
    // The read lock is held across the copy, as writers of the record must not change its path.
    auto record = handle.read();
    if (!record->path)
        return std::optional<std::string>();
    std::string const& path = *record->path;
    auto name = stdx::file_name_of(path);
    if (!name)
        return std::optional<std::string>();
    auto parts = split_file_name(*name);
    if (!parts.extension)
        return std::optional<std::string>();
    auto copied = copy_to_free_name(path, folder_of(path), [&](unsigned attempt) { return attempt == 0 ? std::string() : copy_name(parts, copy_text, attempt); });
    if (copied.is_error())
        return copied.release_error();
    if (copied->outcome == FileCopy::Outcome::SourceMissing)
        return stdx::Report(stdx::concat({ "cannot copy ", stdx::quoted(path), ": the file is gone" }));
    return std::optional<std::string>(std::move(copied->destination));
}

void put_on_clipboard(Library& library, DocumentHandle const& handle, bool cut)
{
    auto path = path_of(handle);
    if (!path)
        return;
    library.clipboard = std::move(*path);
    library.cut = cut;
}

stdx::ErrorOr<std::optional<std::string>> paste_file(Library& library, std::span<DocumentHandle const> open_documents, DocumentHandle const& row, std::string_view copy_text, BackupFunction const& backup)
{
    if (!library.clipboard)
        return std::optional<std::string>();
    auto row_path = path_of(row);
    if (!row_path)
        return std::optional<std::string>();
    std::string const source = *library.clipboard;
    auto destination = paste_destination(source, *row_path);
    if (!destination)
        return std::optional<std::string>();

    // Pasting a file into its own folder would copy or move it onto itself.
    if (stdx::paths_equal(source, *destination))
        return std::optional<std::string>();
    if (!library.cut) {
        auto parts = split_file_name(*stdx::file_name_of(source));
        std::string const folder = folder_of(*destination);
        auto copied = copy_to_free_name(source, folder, [&](unsigned attempt) { return attempt == 0 ? std::string(*stdx::file_name_of(source)) : copy_name(parts, copy_text, attempt); });
        if (copied.is_error())
            return copied.release_error();
        if (copied->outcome == FileCopy::Outcome::SourceMissing)
            return std::optional<std::string>();
        return std::optional<std::string>(std::move(copied->destination));
    }

    auto backed_up = backup(source);
    if (backed_up.is_error())
        return stdx::Report(stdx::concat({ "cannot move ", stdx::quoted(source), ": no backup could be stored" }), backed_up.release_error());
    auto moved = move_without_replacing(source, *destination);
    if (moved.is_error())
        return moved.release_error();
    // The open record follows its file, so Save writes the new file and the watcher's scan
    // finds it filed already.
    if (auto open = find_by_path(open_documents, source))
        library.move_document(*open, *destination);
    return destination;
}

RenameResult rename_document(Library& library, DocumentHandle const& handle, std::string_view new_name, BackupFunction const& backup)
{
    auto old_path = path_of(handle);
    if (!old_path)
        return { RenameResult::Outcome::NoPath, {} };
    auto old_name = stdx::file_name_of(*old_path);
    if (!old_name)
        return { RenameResult::Outcome::Failed, stdx::concat({ "cannot rename ", stdx::quoted(*old_path) }) };
    if (auto refusal = rename_refusal(*old_name, new_name))
        return { RenameResult::Outcome::Refused, std::move(*refusal) };

    std::string const new_path = stdx::join_path(folder_of(*old_path), new_name);
    bool const unchanged = stdx::paths_equal(*old_path, new_path);
    if (!unchanged) {
        // Refused before anything is written, so the user may type another name.
        struct stat existing;
        if (::lstat(new_path.c_str(), &existing) == 0)
            return { RenameResult::Outcome::Refused, translations::file_text("errors.library.name_exists", new_name) };
    }
    auto backed_up = backup(*old_path);
    if (backed_up.is_error())
        return { RenameResult::Outcome::Failed, backed_up.error().chain() };
    if (unchanged) {
        handle.write()->file_name = std::string(new_name);
        return { RenameResult::Outcome::Unchanged, {} };
    }
    auto moved = move_without_replacing(*old_path, new_path);
    if (moved.is_error())
        return { RenameResult::Outcome::Failed, moved.error().chain() };
    library.move_document(handle, new_path);
    return { RenameResult::Outcome::Renamed, {} };
}

stdx::ErrorOr<std::optional<std::string>> delete_document(Library& library, DocumentHandle const& handle, BackupFunction const& backup, CloseTabs const& close_tabs)
{
    auto path = path_of(handle);
    if (path) {
        if (is_read_only_file(*path))
            return stdx::Report(translations::file_text("errors.library.read_only_not_deleted", stdx::file_name_of(*path).value_or(*path)));
        auto deleted = delete_after_backup(*path, backup);
        if (deleted.is_error())
            return deleted.release_error();
        library.root.remove_document(*path);
        // A document outside the library tree has no entry to go with it.
        library.root.remove_handle(handle);
    }
    close_tabs(handle);
    return path;
}

}
