#include "document/DocumentKind.h"

#include "stdx/Paths.h"

namespace quarvel::document {

namespace {

bool equals_ascii_lower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t n = 0; n < text.size(); ++n) {
        char c = text[n];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[n])
            return false;
    }
    return true;
}

}

std::optional<DocumentKind> named_kind(std::string_view extension)
{
    if (equals_ascii_lower(extension, "docx"))
        return DocumentKind::Docx;
    if (equals_ascii_lower(extension, "doc"))
        return DocumentKind::Doc;
    if (equals_ascii_lower(extension, "pdf"))
        return DocumentKind::Pdf;
    return std::nullopt;
}

std::optional<std::string_view> file_extension(std::string_view path)
{
    auto name = stdx::file_name_of(path);
    if (!name)
        return std::nullopt;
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
