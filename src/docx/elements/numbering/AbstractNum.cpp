#include "docx/elements/numbering/AbstractNum.h"

#include "docx/elements/numbering/Lvl.h"
#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

AbstractNum AbstractNum::make(uint64_t id)
{
    AbstractNum record;
    record.abstract_num_id.set(id);
    return record;
}

Lvl& AbstractNum::add_level(Lvl level)
{
    return *insert_child(Element::make<Lvl>(std::move(level))).as<Lvl>();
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
