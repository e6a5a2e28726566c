/*
 * Sorts paths into kinds by extension, once leniently and once strictly: document_kind takes an
 * unknown extension for a PDF, while is_supported_file accepts only those named_kind knows. So
 * "report.txt" has the kind Pdf and is still not a supported file.
 */
#include "document/DocumentKind.h"

#include "stdx/AsciiCase.h"
#include "stdx/Paths.h"

namespace quarvel::document {

std::optional<DocumentKind> named_kind(std::string_view extension)
{
    if (stdx::equals_ignoring_ascii_case(extension, "docx"))
        return DocumentKind::Docx;
    if (stdx::equals_ignoring_ascii_case(extension, "doc"))
        return DocumentKind::Doc;
    if (stdx::equals_ignoring_ascii_case(extension, "pdf"))
        return DocumentKind::Pdf;
    return std::nullopt;
}

std::optional<std::string_view> file_extension(std::string_view path)
{
    auto name = stdx::file_name_of(path);
    if (!name)
        return std::nullopt;
    // Only the file name is searched, so a dot in a folder name does not count. "a.tar.gz" gives
    // "gz"; "a." gives an empty extension, not nothing.
    size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return name->substr(dot + 1);
}

std::optional<DocumentKind> document_kind(std::string_view path)
{
    auto extension = file_extension(path);
    if (!extension)
        return std::nullopt;
    return named_kind(*extension).value_or(DocumentKind::Pdf);
}

bool is_supported_file(std::string_view path)
{
    auto name = stdx::file_name_of(path);
    if (!name || name->starts_with('~'))
        return false;
    auto extension = file_extension(*name);
    return extension && named_kind(*extension);
}

}
