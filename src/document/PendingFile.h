#pragma once

#include "document/ArchiveEntry.h"
#include "document/FileStamp.h"

#include <optional>
#include <string>

namespace quarvel::document {

// A document waiting to be opened: a file on disk (its bytes read already, when `content` holds
// them, with the stamp of what was read, so that saving may write over it), or an entry of a
// .zip library; `focus` goes with the load request unchanged.
struct PendingFile {
    std::string path;
    std::optional<std::string> content;
    bool focus { false };
    std::optional<FileStamp> stamp;
    // Of a .zip library's entry: where its bytes are.
    std::optional<ArchiveEntry> entry;
    // Why the library lists it without ever opening it (an archive holds two entries of its
    // name, say).
    std::optional<std::string> refusal;

    bool operator==(PendingFile const&) const = default;
};

}
