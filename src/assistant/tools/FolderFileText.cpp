#include "assistant/tools/FolderFileText.h"

#include "assistant/tools/FolderTools.h"
#include "assistant/tools/ToolParagraphs.h"
#include "document/DocumentKind.h"
#include "document/LoadDocx.h"
#include "stdx/Concat.h"
#include "stdx/Utf8.h"

#include <memory>

namespace quarvel::assistant {

namespace {

std::string header(std::string const& given, uint64_t length, bool truncated)
{
    return stdx::concat({ "File: ", given, "\nSize: ", std::to_string(length), " bytes", truncated ? " (truncated)" : "", "\n\n" });
}

stdx::Report not_text(std::string const& given, std::string_view why)
{
    return stdx::Report(stdx::concat({ "cannot read ", given, " as text: ", why }));
}

// A document's paragraphs, one a line, as the document tools read them.
stdx::ErrorOr<std::string> document_text(std::string const& given, document::DocumentKind kind, std::string bytes)
{
    auto shared = std::make_shared<std::string const>(std::move(bytes));
    auto loaded = kind == document::DocumentKind::Doc ? document::load_doc(given, std::move(shared)) : document::load_docx(given, std::move(shared));
    if (loaded.is_error())
        return not_text(given, stdx::concat({ "the document does not open: ", loaded.error().chain() }));
    if (loaded->locked)
        return not_text(given, "the document is protected by a password");
    std::string text;
    for (auto const& paragraph : tool_paragraphs(loaded.value())) {
        text += paragraph.text;
        text += '\n';
    }
    return text;
}

}

FolderFileKind folder_file_kind(std::string_view path)
{
    auto const extension = document::file_extension(path);
    auto const kind = extension ? document::named_kind(*extension) : std::nullopt;
    if (!kind)
        return FolderFileKind::Text;
    return *kind == document::DocumentKind::Pdf ? FolderFileKind::Pdf : FolderFileKind::WordDocument;
}

stdx::ErrorOr<ToolOutput> folder_file_answer(std::string const& given, uint64_t length, ReadFileBytes const& read)
{
    switch (folder_file_kind(given)) {
    case FolderFileKind::Pdf:
        return not_text(given, "it is a PDF document; once it is open in the library, read_document reads its text");
    case FolderFileKind::WordDocument: {
        if (length > max_document_bytes)
            return not_text(given, stdx::concat({ "the document is larger than ", std::to_string(max_document_bytes >> 20), " MiB" }));
        auto bytes = TRY(read(max_document_bytes));
        auto const kind = document::document_kind(given).value_or(document::DocumentKind::Docx);
        auto text = TRY(document_text(given, kind, std::move(bytes)));
        bool const truncated = text.size() > READ_LIMIT;
        if (truncated)
            text.resize(READ_LIMIT);
        return text_output(header(given, length, truncated) + stdx::to_valid_utf8(text));
    }
    case FolderFileKind::Text:
        break;
    }
    auto bytes = TRY(read(READ_LIMIT));
    if (bytes.find('\0') != std::string::npos)
        return not_text(given, "it holds binary data");
    return text_output(header(given, length, length > READ_LIMIT) + stdx::to_valid_utf8(bytes));
}

}
