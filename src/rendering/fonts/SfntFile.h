#pragma once

#include "rendering/fonts/ByteSource.h"
#include "stdx/ByteReader.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

// The table directories of a TrueType or OpenType font or font collection. Every offset and
// length is checked against the file before use.
class SfntFile {
public:
    struct Table {
        uint32_t tag { 0 };
        uint64_t offset { 0 };
        uint64_t length { 0 };
    };

    static constexpr uint32_t tag(char const (&name)[5])
    {
        return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) | (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
    }

    // A collection ("ttcf", at least 12 bytes) gives its face count, at most as many as its
    // offset list can hold; anything else counts as 1.
    static uint32_t face_count(ByteSource& source);

    // Where the table directory of face `index` starts: 0 for a single font (which begins with
    // 00 01 00 00, "OTTO" or "true"), the collection's offset for a face of a collection. Nothing
    // when there is no such face or its directory does not begin with one of those tags.
    static std::optional<uint64_t> face_offset(ByteSource& source, uint32_t index);

    // The tables listed by the directory at `offset` that lie inside the file; nothing when the
    // directory itself does not.
    static std::optional<std::vector<Table>> tables(ByteSource& source, uint64_t offset);

    static std::optional<Table> find(std::vector<Table> const& tables, uint32_t tag);
};

}
