/*
 * Finds and adds definitions and instances in the one child list they share.
 */
#include "docx/elements/numbering/Numbering.h"

#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Num.h"

namespace quarvel::docx {

AbstractNum const* Numbering::find_abstract_num(uint64_t id) const
{
    for (auto const& child : children) {
        // The kind is tested before the id, because an instance in the same list may carry the
        // same number.
        if (auto const* definition = child.as<AbstractNum>(); definition && definition->id() == id)
            return definition;
    }
    return nullptr;
}

Num const* Numbering::find_num(uint64_t id) const
{
    for (auto const& child : children) {
        if (auto const* instance = child.as<Num>(); instance && instance->id() == id)
            return instance;
    }
    return nullptr;
}

AbstractNum& Numbering::add_abstract_num(AbstractNum definition)
{
    // The reference is to the record inside the child list, not to the argument, which has been
    // moved from.
    return *insert_child(Element::make<AbstractNum>(std::move(definition))).as<AbstractNum>();
}

Num& Numbering::add_num(Num instance)
{
    return *insert_child(Element::make<Num>(std::move(instance))).as<Num>();
}

}
