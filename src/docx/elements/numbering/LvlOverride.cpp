#include "docx/elements/numbering/LvlOverride.h"

#include "docx/elements/numbering/NumberingLeaves.h"

#include <array>

namespace quarvel::docx {

LvlOverride LvlOverride::make(uint64_t index)
{
    LvlOverride record;
    set_kept(record.ilvl, index);
    return record;
}

ChildOrder LvlOverride::child_order()
{
    static constexpr std::array<std::string_view, 2> order { "w:startOverride", "w:lvl" };
    return order;
}

std::optional<int64_t> LvlOverride::start_override() const
{
    auto const* leaf = last<StartOverride>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

}
