#pragma once

#include "stdx/ErrorOr.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::document {

// The library's file work on disk: names, copies and moves that never replace a file.

// A file name split at its last ".". A name without a dot, or whose only dot leads, has no
// extension.
struct FileNameParts {
    std::string_view stem;
    std::optional<std::string_view> extension;
};
FileNameParts split_file_name(std::string_view name);

// The n-th name of a copy: "stem copy.ext" for 1, "stem copy 2.ext" for 2, and so on (without
// ".ext" when there is no extension).
std::string copy_name(FileNameParts const&, std::string_view copy_text, unsigned attempt);

// The folder a document lies in: its path without the last component, or the path itself
// when it has no parent.
std::string folder_of(std::string_view path);

// Why a typed name cannot become the new name of the file `old_name`; nothing when it can. The
// name must be one component (not empty, ".", "..", no "/", "\\" or NUL), at most 255 bytes,
// and keep the old extension (letter case aside).
std::optional<std::string> rename_refusal(std::string_view old_name, std::string_view new_name);

// Where a pasted file goes in the folder of `row_path`: that folder joined with the copied
// file's name. Nothing when the copied path is that folder or does not end in a name.
std::optional<std::string> paste_destination(std::string_view copied, std::string_view row_path);

// Stores a backup copy of a file before its name goes (backup_document by default).
using BackupFunction = std::function<stdx::ErrorOr<void>(std::string const&)>;
BackupFunction default_backup();

struct FileCopy {
    enum class Outcome : uint8_t {
        Copied,
        // The source is gone: nothing was made.
        SourceMissing,
    };
    Outcome outcome { Outcome::Copied };
    // The file made.
    std::string destination;
};

// Copies the content of `source` into a file created anew in `folder`, under the first free
// name that `candidate` gives for 0, 1, 2, ... (an empty candidate is skipped). Nothing is ever
// replaced, and a failed copy leaves nothing behind.
stdx::ErrorOr<FileCopy> copy_to_free_name(std::string const& source, std::string const& folder, std::function<std::string(unsigned)> const& candidate);

// Renames a file when nothing has the destination's name; an existing destination is refused
// and both files stay as they were. Where the file system cannot rename without replacing, a
// hard link then the removal of the old name does the same.
stdx::ErrorOr<void> move_without_replacing(std::string const& source, std::string const& destination);

// Removes a document's file once a backup copy is stored; without the backup the file stays.
stdx::ErrorOr<void> delete_after_backup(std::string const& path, BackupFunction const&);

}
