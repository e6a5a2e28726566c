#pragma once

#include "CursorFixture.h"
#include "document/OpenDocument.h"
#include "stdx/Concat.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::document::test {

// A blank record under a path (untitled without one).
inline OpenDocument record_at(std::optional<std::string> path)
{
    OpenDocument record = OpenDocument::blank();
    if (path) {
        record.file_name = display_file_name(*path);
        record.path = std::move(path);
    }
    return record;
}

inline DocumentHandle handle_at(std::optional<std::string> path)
{
    return DocumentHandle::make(record_at(std::move(path)));
}

// An untitled record whose body is the given XML.
inline OpenDocument record_with(std::string_view body)
{
    OpenDocument record = OpenDocument::blank();
    record.docx = cursor::test::make_document(body);
    return record;
}

// A paragraph of one run of text, white space kept.
inline std::string paragraph_xml(std::string_view text)
{
    return stdx::concat({ "<w:p><w:r><w:t xml:space=\"preserve\">", text, "</w:t></w:r></w:p>" });
}

inline std::string name_of(DocumentHandle const& handle)
{
    auto record = handle.read();
    return record->path.value_or("untitled");
}

}
