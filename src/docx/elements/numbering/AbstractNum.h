#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::docx {

// w:abstractNum: an abstract numbering definition, its levels and its other children kept in
// one list in source order.
struct AbstractNum final : TypedContainer<AbstractNum> {
    Typed<uint64_t> abstract_num_id;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:abstractNumId", self.abstract_num_id);
    }

    static AbstractNum make(uint64_t id);
    // Appends a level after the others.
    Lvl& add_level(Lvl);

    // The definition's id; 0 when w:abstractNumId is absent or unreadable.
    uint64_t id() const { return abstract_num_id.value_or(0); }
    // w:val of w:numStyleLink: the numbering style this definition stands for.
    std::optional<std::string_view> num_style_link() const;
    // The first level whose w:ilvl is `index`, or null.
    Lvl const* level(uint64_t index) const;

    template<typename Callback>
    void for_each_level(Callback&& callback) const
    {
        for (auto const& child : children) {
            if (auto const* level = child.as<Lvl>())
                callback(*level);
        }
    }
};

}
