#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// The well-known parts of a package, in the order they are read.
enum class PartKind : uint8_t {
    ContentTypes,
    Document,
    Styles,
    Settings,
    Footnotes,
    Endnotes,
    Numbering,
    FontTable,
    Theme,
    Comments,
};

constexpr size_t part_kind_count = 10;

// The usual archive path of a kind ("word/styles.xml").
std::string_view part_kind_path(PartKind);
// The kind whose usual path is exactly `path`.
std::optional<PartKind> part_kind_from_path(std::string_view path);

}
