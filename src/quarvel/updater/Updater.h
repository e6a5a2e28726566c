#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::updater {

// What an archive may hold at most.
struct ArchiveLimits {
    uint64_t max_entries { 100000 };
    uint64_t max_entry_size { uint64_t(512) << 20 };
    uint64_t max_total_size { uint64_t(2) << 30 };
};

// One file or directory of a checked archive.
struct ArchiveEntry {
    uint64_t index { 0 };
    std::string name;
    uint64_t size { 0 };
    bool directory { false };
    bool executable { false };
};

// The entries of a ZIP archive when every one of them may be unpacked: a relative name
// without "." or ".." components, no link, within the limits; and a "quarvel" file at the top.
// Any other archive is refused whole.
stdx::ErrorOr<std::vector<ArchiveEntry>> check_archive(std::string_view bytes, ArchiveLimits const& = {});

// The updater's work: checks the archive's signature against the key, unpacks it beside the
// installation, swaps it in and removes the old one, removes the download, then (unless told
// not to) starts the new program. On any failure the old installation stays and is started.
// Arguments: the installation directory, the archive path, and optionally "--no-restart".
int run_updater(std::vector<std::string> const& arguments, std::string_view public_key, ArchiveLimits const& = {});

}
