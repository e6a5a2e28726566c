#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A footnote or an endnote: every attribute and child kept as read; the id and the type
// read from the kept attributes, so a value that does not parse is still written back.
template<typename Record>
struct NoteRecord : TypedContainer<Record> {
    std::optional<int64_t> id() const { return this->attributes.find_decimal("w:id"); }
    // w:type as written; absent for a normal note.
    std::optional<std::string_view> type() const { return this->attributes.find("w:type"); }
    // A separator, continuation separator or continuation notice: any type but "normal".
    bool is_separator() const
    {
        auto kind = type();
        return kind && *kind != "normal";
    }
};

}
