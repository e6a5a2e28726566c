#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// The archive entry a relationship target names, resolved as packages require: a target
// starting with "/" from the package root, any other from the folder of `source_part`
// ("word/document.xml" → "word/"), with "." and ".." steps applied. Nothing for a target
// that leaves the package, is empty, or holds a backslash or a NUL.
std::optional<std::string> resolve_part_target(std::string_view source_part, std::string_view target);

enum class AboveRoot : uint8_t {
    Clamp,  // a ".." at the root stays at the root
    Refuse, // a ".." at the root gives nothing
};

// A path with empty and "." steps dropped and ".." steps applied, its pieces joined by "/"
// without a leading one ("word/../media/a.png" → "media/a.png").
std::optional<std::string> normalise_path(std::string_view path, AboveRoot);
// An archive entry name asked for by the program: ".." cannot climb above the package root.
std::string normalise_entry_path(std::string_view path);

// The relationships entry of a part: "word/document.xml" → "word/_rels/document.xml.rels".
std::string relationships_path_of(std::string_view part_path);

// A target for `part_path` relative to the folder of `source_part`, as Word writes them
// ("word/header1.xml" from "word/document.xml" → "header1.xml").
std::string relative_target(std::string_view source_part, std::string_view part_path);

}
