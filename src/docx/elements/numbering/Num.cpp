#include "docx/elements/numbering/Num.h"

#include "docx/elements/numbering/LvlOverride.h"
#include "docx/elements/numbering/NumberingLeaves.h"

namespace quarvel::docx {

Num Num::make(uint64_t id, uint64_t abstract_num_id)
{
    Num record;
    set_kept(record.num_id, id);
    record.children.push_back(Element::make<AbstractNumId>(AbstractNumId::with_val(abstract_num_id)));
    return record;
}

ChildOrder Num::child_order()
{
    return schema_order_of(Kind::Num)->names;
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
    for (auto const& child : children) {
        if (auto const* candidate = child.as<LvlOverride>(); candidate && candidate->level() == index)
            return candidate;
    }
    return nullptr;
}

}
