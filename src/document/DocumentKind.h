#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::document {

// The extension of a path's file name: the text after its last "."; nothing for a name without
// one or whose only "." comes first, and for a path without a file name.
std::optional<std::string_view> file_extension(std::string_view path);

// The kind of a document by its file name's extension (ASCII letters in any case): "docx",
// "doc", and a PDF for any other extension; nothing for a name without one.
enum class DocumentKind : uint8_t {
    Docx,
    Doc,
    Pdf,
};
std::optional<DocumentKind> document_kind(std::string_view path);
// The kind an extension names ("docx", "doc", "pdf" in any case); nothing for any other.
std::optional<DocumentKind> named_kind(std::string_view extension);

// Whether the library lists a file, by name only: a name that does not begin with "~" and
// whose extension is docx, doc or pdf in any case.
bool is_supported_file(std::string_view path);

}
