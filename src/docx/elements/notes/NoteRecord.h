#pragma once

#include "docx/elements/notes/AttributeLookup.h"
#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

// A footnote or an endnote: every attribute and child kept as read; the id and the type
// read from the kept attributes, so a value that does not parse is still written back.
template<typename Record>
struct NoteRecord : KeptContainer<Record> {
    std::optional<int64_t> id() const { return decimal_attribute(this->attributes, "w:id"); }
    // w:type as written; absent for a normal note.
    std::optional<std::string_view> type() const { return find_attribute(this->attributes, "w:type"); }
    // A separator, continuation separator or continuation notice: any type but "normal".
    bool is_separator() const
    {
        auto kind = type();
        return kind && *kind != "normal";
    }
};

}
