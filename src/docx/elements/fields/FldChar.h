#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A complex field's begin, separate or end character (w:fldChar): every attribute and child
// (form field data, numbering change) kept as read.
struct FldChar final : TypedContainer<FldChar> {
    // w:fldCharType as written ("begin", "separate", "end").
    std::optional<std::string_view> type() const { return attributes.find("w:fldCharType"); }
};

}
