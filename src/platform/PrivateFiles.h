#pragma once

#include "stdx/ErrorOr.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quarvel::platform {

// Files in places other users may share (a temporary directory, an installation's parent):
// fresh names only, nothing opened through a link.
class PrivateFiles {
public:
    // A new directory "{parent}/{prefix}XXXXXX" with a random suffix, mode 0700.
    static stdx::ErrorOr<std::string> make_directory(std::string const& parent, std::string_view prefix);
    // Creates the file (it must not exist, nor be a link) with exactly `mode`, writes the bytes
    // and syncs them. A file left half-written is removed.
    static stdx::ErrorOr<void> write_new_file(std::string const& path, std::string_view bytes, mode_t mode);
    // The whole content of a regular file that is no link, refused past `max_size` bytes.
    static stdx::ErrorOr<std::string> read_file(std::string const& path, size_t max_size);
    // Removes the path and, for a directory, everything below it; links are removed, never
    // followed. Missing paths are no error.
    static void remove_tree(std::string const& path);
};

}
