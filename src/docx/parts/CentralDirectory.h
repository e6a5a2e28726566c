#pragma once

#include "docx/parts/Archive.h"
#include "stdx/ErrorOr.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// The central directory of a ZIP archive in `bytes`, read with every offset, length and count
// checked against the bytes: its entries in order, their names viewing `bytes`, or `converted`
// for names that are neither flagged nor valid UTF-8 (read as code page 437) and names given
// again in an Info-ZIP Unicode path field. One disk only; ZIP64 records are read.
stdx::ErrorOr<std::vector<Archive::Entry>> read_central_directory(std::string_view bytes, std::deque<std::string>& converted);

// The stored bytes of an entry, found through its local header.
stdx::ErrorOr<std::string_view> entry_data(std::string_view bytes, Archive::Entry const&);

}
