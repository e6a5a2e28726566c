#pragma once

#include <string>
#include <string_view>

namespace quarvel::stdx {

// Paths here are byte strings with "/" as the separator.

// Appends `piece` after one "/", which is left out when `base` is empty or already ends with "/".
std::string join_path(std::string base, std::string_view piece);

// The directory ".quarvel" beside a document: the document's last component is replaced.
// A path without a last component (empty, or only the root) keeps its text and gains ".quarvel".
std::string metadata_dir(std::string_view document_path);

}
