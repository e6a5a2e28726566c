#pragma once

#include "assistant/tools/Tool.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quarvel::assistant {

// How read_open_folder_file reads a file: a Word document (.docx, .doc) whole, for its text;
// a PDF not at all (its text comes from the open document); anything else as text, its first
// READ_LIMIT bytes.
enum class FolderFileKind : uint8_t {
    Text,
    WordDocument,
    Pdf,
};
FolderFileKind folder_file_kind(std::string_view path);

// The largest Word document whose text read_open_folder_file reads.
inline constexpr uint64_t max_document_bytes = uint64_t(256) << 20;

// Gives the bytes of the file: for a Word document all of them (at most max_document_bytes,
// else an error), for text at most READ_LIMIT.
using ReadFileBytes = std::function<stdx::ErrorOr<std::string>(uint64_t most)>;

// The answer for the file named `given` (as the model wrote it), of `length` bytes: its
// header and its text; the reason it is not read as text when it is none (a PDF, binary data,
// a document that does not open or is locked).
stdx::ErrorOr<ToolOutput> folder_file_answer(std::string const& given, uint64_t length, ReadFileBytes const&);

}
