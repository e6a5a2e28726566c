/*
 * Builds a level override from an index and reads back the start value, which sits in a child
 * element, not an attribute.
 */
#include "docx/elements/numbering/LvlOverride.h"

#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

LvlOverride LvlOverride::make(uint64_t index)
{
    LvlOverride record;
    record.ilvl.set(index);
    return record;
}

std::optional<int64_t> LvlOverride::start_override() const
{
    auto const* leaf = last<StartOverride>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

}
