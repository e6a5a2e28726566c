#pragma once

#include "document/Library.h"
#include "document/LibraryFiles.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::document {

// The library menu's file operations on a document, without any interface: each one works on
// disk at once and keeps the open records and the library tree in step with what it moved.
// `copy_text` is the translation of "copy" that names copies.

// Copies the document's file beside it as "stem copy.ext" (then "stem copy 2.ext", ...). The
// copy's path; nothing when the document has no path or its name no extension.
stdx::ErrorOr<std::optional<std::string>> duplicate_document(DocumentHandle const&, std::string_view copy_text);

// Cut and Copy: the document's path goes on the library's clipboard; nothing without a path.
void put_on_clipboard(Library&, DocumentHandle const&, bool cut);

// Paste into the folder of the row's document. A copy takes the next free name and a vanished
// source is ignored; a cut file is backed up and moved, never onto an existing name, and an
// open record of it follows it (path, name, library entry). The path written; nothing when
// there was nothing to do (no clipboard, no path, the file's own folder for a move or the very
// file for a copy). `open_documents`: where the open record of the cut file is looked for.
stdx::ErrorOr<std::optional<std::string>> paste_file(Library&, std::span<DocumentHandle const> open_documents, DocumentHandle const& row, std::string_view copy_text, BackupFunction const&);

struct RenameResult {
    enum class Outcome : uint8_t {
        Renamed,
        // The same name: backed up, nothing moved.
        Unchanged,
        // A document without a path keeps its name.
        NoPath,
        // The name cannot be taken (a bad name, or another file has it): the user may type
        // another.
        Refused,
        // The backup or the move failed: the file keeps its name.
        Failed,
    };
    Outcome outcome { Outcome::Renamed };
    // Why, for Refused and Failed.
    std::string message;
};

// Backs the file up and gives it the typed name in its folder; the record takes the new path
// and name and its library entry moves with it, so Save writes the new file.
RenameResult rename_document(Library&, DocumentHandle const&, std::string_view new_name, BackupFunction const&);

// Closes a document's tabs, which the application keeps.
using CloseTabs = std::function<void(DocumentHandle const&)>;

// Removes the document's file after a backup, then its library entry and its tabs. The path
// that went, for the recent files; nothing for a document without a path (only its tabs
// close). A read-only file, or one whose backup or removal fails, stays with everything else.
stdx::ErrorOr<std::optional<std::string>> delete_document(Library&, DocumentHandle const&, BackupFunction const&, CloseTabs const&);

}
