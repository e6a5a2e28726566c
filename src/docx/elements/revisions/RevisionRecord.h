#pragma once

#include "docx/elements/notes/AttributeLookup.h"
#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

// A tracked change around content: its id, author and date read from the kept attributes,
// every attribute and child written back as read.
template<typename Record>
struct RevisionRecord : KeptContainer<Record> {
    std::optional<int64_t> id() const { return decimal_attribute(this->attributes, "w:id"); }
    // Stored values (escaped, as written); the date is kept as its text.
    std::optional<std::string_view> author() const { return find_attribute(this->attributes, "w:author"); }
    std::optional<std::string_view> date() const { return find_attribute(this->attributes, "w:date"); }
    // The author from plain text, escaped once here.
    void set_author(std::string_view plain) { set_attribute(this->attributes, "w:author", escaped_attribute_value(plain)); }
};

}
