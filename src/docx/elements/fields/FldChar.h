#pragma once

#include "docx/core/Attribute.h"
#include "docx/elements/styles/ContainerRecord.h"

namespace quarvel::docx {

// A complex field's begin, separate or end character (w:fldChar): every attribute and child
// (form field data, numbering change) kept as read.
struct FldChar final : KeptContainer<FldChar> {
    // w:fldCharType as written ("begin", "separate", "end").
    std::optional<std::string_view> type() const { return find_attribute(attributes, "w:fldCharType"); }
};

}
