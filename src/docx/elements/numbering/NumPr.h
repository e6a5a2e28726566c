#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <optional>

namespace quarvel::docx {

// w:numPr: a paragraph's place in a list, the level (w:ilvl) of a numbering instance
// (w:numId). Every child stays in source order.
struct NumPr final : TypedContainer<NumPr> {

    // w:val of the last w:ilvl and w:numId; 0 for one without a readable w:val, nothing
    // without the child.
    std::optional<int64_t> ilvl() const;
    std::optional<uint64_t> num_id() const;
    void set_ilvl(int64_t);
    void set_num_id(uint64_t);
};

}
