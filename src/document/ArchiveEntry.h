#pragma once

#include "docx/parts/Archive.h"

#include <string>

namespace quarvel::document {

// An entry of a .zip library: the archive the library holds in memory and the entry's name,
// which views the archive's own table (it lives as long as the archive).
// Listing the library reads only the central directory; the entry's bytes are inflated, within
// the archive's limits, when the loader describes or opens it, and dropped after.
struct ArchiveEntry {
    docx::Archive archive;
    std::string_view name;

    stdx::ErrorOr<std::string> read() const { return archive.read(name); }
    bool operator==(ArchiveEntry const& other) const { return name == other.name && archive.bytes() == other.archive.bytes(); }
};

}
