#pragma once

#include "docx/elements/styles/ContainerRecord.h"
#include "docx/elements/table/AttributeList.h"

namespace quarvel::docx {

// A simple field (w:fldSimple): its instruction in w:instr and its current result as runs,
// every attribute and child kept as read.
struct FldSimple final : KeptContainer<FldSimple> {
    // w:instr as stored (escaped).
    std::optional<std::string_view> instr() const { return find_attribute(attributes, "w:instr"); }
};

}
