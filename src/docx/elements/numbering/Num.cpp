/*
 * Builds a numbering instance tied to an abstract definition, and answers lookups by walking the
 * instance's child list.
 */
#include "docx/elements/numbering/Num.h"

#include "docx/elements/numbering/LvlOverride.h"
#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

Num Num::make(uint64_t id, uint64_t abstract_num_id)
{
    Num record;
    record.num_id.set(id);
    record.children.push_back(Element::make<AbstractNumId>(AbstractNumId::with_val(abstract_num_id)));
    return record;
}

std::optional<uint64_t> Num::abstract_num_id() const
{
    auto const* leaf = last<AbstractNumId>();
    if (!leaf)
        return std::nullopt;
    return leaf->val.value_or(0);
}

LvlOverride const* Num::lvl_override(uint64_t index) const
{
    // An override without a readable w:ilvl reports level 0, so it can be the match for index 0.
    // Other kinds of children are passed over.
    for (auto const& child : children) {
        if (auto const* candidate = child.as<LvlOverride>(); candidate && candidate->level() == index)
            return candidate;
    }
    return nullptr;
}

}
