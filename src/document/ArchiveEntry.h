#pragma once

#include "docx/parts/Archive.h"
#include "stdx/Paths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel::document {

// An entry of a .zip library: the archive the library holds in memory and the entry's place in
// its table.
// Listing the library reads only the central directory; the entry's bytes are inflated, within
// the archive's limits, when the loader describes or opens it, and dropped after.
struct ArchiveEntry {
    // What all the entries of one listing share: the archive, and the path its entries are
    // listed below (an entry's library path is that joined with its name).
    struct Source {
        docx::Archive archive;
        std::string prefix;
    };

    std::shared_ptr<Source const> source;
    // Its place in the archive's central directory.
    uint32_t index { 0 };

    ArchiveEntry() = default;
    ArchiveEntry(std::shared_ptr<Source const> shared, uint32_t place)
        : source(std::move(shared))
        , index(place)
    {
    }
    // An entry of its own source, listed below no path.
    ArchiveEntry(docx::Archive archive, uint32_t place)
        : ArchiveEntry(std::make_shared<Source const>(Source { std::move(archive), {} }), place)
    {
    }

    docx::Archive const& archive() const { return source->archive; }
    std::string_view name() const { return archive().entries()[index].name; }
    // Its path in the library.
    std::string path() const { return stdx::join_path(source->prefix, name()); }
    // Whether its path in the library is this one, compared component by component. Most
    // entries are told apart by their last component, without a path made.
    bool has_path(std::string_view other) const
    {
        std::string_view last = name();
        last.remove_prefix(last.rfind('/') + 1);
        return other.find(last) != std::string_view::npos && stdx::paths_equal(path(), other);
    }
    stdx::ErrorOr<std::string> read() const { return archive().read(name()); }
    bool operator==(ArchiveEntry const& other) const { return index == other.index && archive().bytes() == other.archive().bytes(); }
};

}
