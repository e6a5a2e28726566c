#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A tracked change around content: its id, author and date read from the kept attributes,
// every attribute and child written back as read.
template<typename Record>
struct RevisionRecord : TypedContainer<Record> {
    std::optional<int64_t> id() const { return this->attributes.find_decimal("w:id"); }
    // Stored values (escaped, as written); the date is kept as its text.
    std::optional<std::string_view> author() const { return this->attributes.find("w:author"); }
    std::optional<std::string_view> date() const { return this->attributes.find("w:date"); }
    // The author from plain text, escaped once here.
    void set_author(std::string_view plain) { this->attributes.set("w:author", escaped_attribute_value(plain)); }
};

}
