#pragma once

#include "rendering/typesetting/PageLayout.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::document {

// The recognised text of PDF pages, one file per page in the folder "ocr" of the document's
// metadata directory, named "{file name}-{page}.bin". The folder is private (0700), files are
// 0600 and replaced whole. Big-endian: the paragraph count (u64); per paragraph its line
// count (u64); per line its glyph count (u64) and per glyph its character (u32) and rectangle
// (four f32).

// Where a page's cache file lies; an error for a path without a file name.
stdx::ErrorOr<std::string> ocr_cache_path(std::string_view document_path, uint64_t page);

std::string encode_ocr_text(std::span<rendering::LayoutBlock const> paragraphs);
// Nothing when the data ends before what its counts announce, or a count cannot fit in what
// is left (checked before anything is allocated). Bytes after the last paragraph are ignored.
std::optional<std::vector<rendering::LayoutBlock>> decode_ocr_text(std::string_view bytes);

// The cached text of a page; nothing when there is no cache, it cannot be read, or it is
// older than the document.
std::optional<std::vector<rendering::LayoutBlock>> read_ocr_cache(std::string_view document_path, uint64_t page);
stdx::ErrorOr<void> write_ocr_cache(std::string_view document_path, uint64_t page, std::span<rendering::LayoutBlock const> paragraphs);

}
