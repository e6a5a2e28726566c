#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <optional>

namespace quarvel::docx {

// w:num: a numbering instance, the id paragraphs refer to, standing for an abstract
// definition; every w:lvlOverride (one a level) and every other child kept in source order.
struct Num final : TypedContainer<Num> {
    Typed<uint64_t> num_id;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:numId", self.num_id);
    }

    static Num make(uint64_t id, uint64_t abstract_num_id);

    // The instance's id; 0 when w:numId is absent or unreadable.
    uint64_t id() const { return num_id.value_or(0); }
    // w:val of the last w:abstractNumId (0 when unreadable); nothing without one.
    std::optional<uint64_t> abstract_num_id() const;
    // The first override of a level, or null.
    LvlOverride const* lvl_override(uint64_t index) const;
};

}
