#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::stdx {

// Paths here are byte strings with "/" as the separator.

// Appends `piece` after one "/", which is left out when `base` is empty or already ends with "/".
std::string join_path(std::string base, std::string_view piece);

// `path` as an absolute path: as it stands when it is one (or empty, or `base` is no absolute
// folder), else joined after `base` with its leading "./" pieces dropped. Nothing is resolved:
// ".." and links stay as written, so the path names what it named from `base`.
std::string absolute_path(std::string_view path, std::string_view base);

// The directory ".quarvel" beside a document: the document's last component is replaced.
// A path without a last component (empty, or only the root) keeps its text and gains ".quarvel".
std::string metadata_dir(std::string_view document_path);

// Paths by their components: repeated and trailing separators and "." (except a leading one)
// are no components; ".." is one like a name; the root "/" is the first component of an
// absolute path. Letter case counts; the file system is not asked.
std::vector<std::string_view> path_components(std::string_view path);

// Equal components one by one (so "a//b/" equals "a/b").
bool paths_equal(std::string_view a, std::string_view b);

// Component by component, each by its bytes: the root before "." before ".." before names,
// and a path before the longer paths it begins (so "a/b" sorts before "a-c").
std::strong_ordering compare_paths(std::string_view a, std::string_view b);

// Whether the first components of `path` are all those of `prefix` (a path begins with itself).
bool path_starts_with(std::string_view path, std::string_view prefix);

// The path without its last component, when that is a name (not the root, "." or ".."): the
// text before it, with the separators between trimmed. Nothing otherwise.
std::optional<std::string_view> parent_path(std::string_view path);

// The last component when it is a name (not the root, "." or ".."); nothing otherwise.
std::optional<std::string_view> file_name_of(std::string_view path);

// Orders paths as compare_paths does, for sets and sorts.
struct PathLess {
    bool operator()(std::string_view a, std::string_view b) const { return compare_paths(a, b) < 0; }
};

}
