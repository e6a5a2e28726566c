#pragma once

#include "stdx/AppDirectories.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::document {

// The name a document's content is backed up under: SipHash-1-3 (keys 0) of its length and
// bytes as 16 hex digits, the document's extension, ".bak".
std::string backup_name(std::string_view content, std::string_view extension);

// Copies a document file's bytes on disk into the folder "backups" of the data directory
// (made private, 0700), atomically, as a private file (0600) named by backup_name. Unchanged
// content rewrites the same file; changed content adds a new one.
stdx::ErrorOr<void> backup_document(std::string const& path);
stdx::ErrorOr<void> backup_document(std::string const& path, std::optional<stdx::AppDirectories> const&);

// Where backup_document keeps the copy of the file's present content; nothing when the file
// cannot be read or has no extension.
std::optional<std::string> backup_location(std::string const& path, std::optional<stdx::AppDirectories> const& = stdx::app_directories());

}
