#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A footnote or an endnote: its type typed, every other attribute and every child kept as
// read; the id read from the kept attributes, so a value that does not parse is still
// written back.
template<typename Record>
struct NoteRecord : TypedContainer<Record> {
    // w:type; a word other than the four is written back as read.
    Typed<ST_FtnEdn> note_type;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:type", self.note_type);
    }

    std::optional<int64_t> id() const { return this->attributes.find_decimal("w:id"); }
    // The note's kind: absent without w:type; a word other than the four reads as normal.
    std::optional<ST_FtnEdn> type() const
    {
        if (!note_type.present())
            return std::nullopt;
        return note_type.value_or(ST_FtnEdn::Normal);
    }
    // A separator, continuation separator or continuation notice.
    bool is_separator() const { return type().value_or(ST_FtnEdn::Normal) != ST_FtnEdn::Normal; }
};

}
