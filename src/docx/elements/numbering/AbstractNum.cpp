#include "docx/elements/numbering/AbstractNum.h"

#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/NumberingLeaves.h"

namespace quarvel::docx {

AbstractNum AbstractNum::make(uint64_t id)
{
    AbstractNum record;
    set_kept(record.abstract_num_id, id);
    return record;
}

ChildOrder AbstractNum::child_order()
{
    return schema_order_of(Kind::AbstractNum)->names;
}

Lvl& AbstractNum::add_level(Lvl level)
{
    return *insert_child(Element::make<Lvl>(std::move(level)), child_order()).as<Lvl>();
}

std::optional<std::string_view> AbstractNum::num_style_link() const
{
    return val_text(last<NumStyleLink>());
}

Lvl const* AbstractNum::level(uint64_t index) const
{
    for (auto const& child : children) {
        if (auto const* candidate = child.as<Lvl>(); candidate && candidate->level() == index)
            return candidate;
    }
    return nullptr;
}

}
