#pragma once

#include "docx/parts/Archive.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::document {

// An entry of a .zip library: the archive the library holds in memory and the entry's place in
// its table.
// Listing the library reads only the central directory; the entry's bytes are inflated, within
// the archive's limits, when the loader describes or opens it, and dropped after.
struct ArchiveEntry {
    docx::Archive archive;
    // Its place in the archive's central directory.
    uint32_t index { 0 };

    std::string_view name() const { return archive.entries()[index].name; }
    stdx::ErrorOr<std::string> read() const { return archive.read(name()); }
    bool operator==(ArchiveEntry const& other) const { return index == other.index && archive.bytes() == other.archive.bytes(); }
};

}
