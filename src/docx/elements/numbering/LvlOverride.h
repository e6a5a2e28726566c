#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <optional>

namespace quarvel::docx {

// w:lvlOverride: what a numbering instance puts in place of one level of its definition, a
// start value, a whole level or both. Every child stays in source order.
struct LvlOverride final : TypedContainer<LvlOverride> {
    Typed<uint64_t> ilvl;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:ilvl", self.ilvl);
    }

    static LvlOverride make(uint64_t level);

    uint64_t level() const { return ilvl.value_or(0); }
    // w:val of w:startOverride (0 when unreadable); nothing without it.
    std::optional<int64_t> start_override() const;
    Lvl const* lvl() const { return last<Lvl>(); }
};

}
