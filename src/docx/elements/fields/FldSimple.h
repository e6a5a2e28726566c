#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A simple field (w:fldSimple): its instruction in w:instr and its current result as runs,
// every attribute and child kept as read.
struct FldSimple final : TypedContainer<FldSimple> {
    // w:instr as stored (escaped).
    std::optional<std::string_view> instr() const { return attributes.find("w:instr"); }
};

}
