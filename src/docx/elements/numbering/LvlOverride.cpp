#include "docx/elements/numbering/LvlOverride.h"

#include "docx/elements/numbering/NumberingLeaves.h"

namespace quarvel::docx {

LvlOverride LvlOverride::make(uint64_t index)
{
    LvlOverride record;
    set_kept(record.ilvl, index);
    return record;
}

ChildOrder LvlOverride::child_order()
{
    return schema_order_of(Kind::LvlOverride)->names;
}

std::optional<int64_t> LvlOverride::start_override() const
{
    auto const* leaf = last<StartOverride>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

}
