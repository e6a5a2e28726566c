#pragma once

#include "document/FileStamp.h"

#include <optional>
#include <string>

namespace quarvel::document {

// A document waiting to be opened: a file on disk, or an entry of a .zip library with its
// contents; `focus` goes with the load request unchanged. A file read from disk already has
// the stamp of what was read, so that saving may write over it.
struct PendingFile {
    std::string path;
    std::optional<std::string> content;
    bool focus { false };
    std::optional<FileStamp> stamp;

    bool operator==(PendingFile const&) const = default;
};

}
