#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::document {

// What tells a file on disk from a later version of it: its size, modification time and
// identity (device and inode).
struct FileStamp {
    uint64_t size { 0 };
    int64_t modified_ns { 0 };
    uint64_t inode { 0 };
    uint64_t device { 0 };

    bool operator==(FileStamp const&) const = default;

    // Of the file a path names (links followed); nothing when it cannot be read.
    static std::optional<FileStamp> of_path(std::string const& path);
    static std::optional<FileStamp> of_descriptor(int fd);
};

// Whether the file at the path is marked read-only, or this user may not write it; a file
// marked read-only counts as such even for a user whom permissions do not bind.
bool is_read_only_file(std::string const& path);

// Where a symlink now at `path` leads, when it no longer leads to the file that was read (one
// planted in its place, or turned to another file): a save then replaces the link itself
// unless the user names that target. Nothing when the path is no link, or leads to that file.
std::optional<std::string> retargeted_link(std::string const& path, std::optional<FileStamp> const& read);

}
