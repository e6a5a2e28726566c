#pragma once

#include <optional>
#include <string>

namespace quarvel::document {

// A document waiting to be opened: a file on disk, or an entry of a .zip library with its
// contents; `focus` goes with the load request unchanged.
struct PendingFile {
    std::string path;
    std::optional<std::string> content;
    bool focus { false };

    bool operator==(PendingFile const&) const = default;
};

}
