#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/SchemaOrder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

struct GenericElement;

// The last child of `Record`'s kind (the one in effect when a file repeats it), or null.
template<typename Record>
Record const* last_of(std::span<Element const> children)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (auto const* record = children[i].as<Record>())
            return record;
    }
    return nullptr;
}

template<typename Record>
Record* last_of(ElementList& children)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (auto* record = children[i].as<Record>())
            return record;
    }
    return nullptr;
}

// The last child of that name, or null.
Element const* last_named(std::span<Element const>, std::string_view name);

// Puts `element` in place of the last child of the same name, or inserts it where `order`
// puts it; the child as stored.
Element& put_child(ElementList&, Element, SchemaOrder const&);

// Removes every child of that name; whether there was one.
bool remove_children(ElementList&, std::string_view name);

// The same for the children of an element held as read: its text pieces keep their places.
Element& put_child(GenericElement&, Element, SchemaOrder const&);
bool remove_children(GenericElement&, std::string_view name);

}
