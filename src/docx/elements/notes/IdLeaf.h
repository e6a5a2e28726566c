#pragma once

#include "docx/elements/notes/AttributeLookup.h"
#include "docx/core/AttributeRecord.h"

#include <string>

namespace quarvel::docx {

// A leaf that points at something by w:id (a note, a comment, a bookmark): every attribute
// kept as read, the id read from them.
template<typename Record>
struct IdLeaf : LeafKind<Record> {
    std::optional<int64_t> id() const { return decimal_attribute(this->attributes, "w:id"); }
    void set_id(int64_t id) { set_attribute(this->attributes, "w:id", std::to_string(id)); }
};

}
