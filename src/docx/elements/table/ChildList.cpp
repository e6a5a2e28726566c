/*
 * Replaces, inserts and removes children by element name. A slot is worked out first, either the
 * last child of that name or the place the schema order gives, and then filled. The overloads for
 * a generic element also adjust its text pieces, which record their place as the index of the
 * child they precede. Skipping that adjustment would move text to the wrong side of a child.
 */
#include "docx/elements/table/ChildList.h"

#include "docx/core/GenericElement.h"

#include <algorithm>

namespace quarvel::docx {

Element const* last_named(std::span<Element const> children, std::string_view name)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (element_name(children[i]) == name)
            return &children[i];
    }
    return nullptr;
}

// The index of the last child named `name`, or where a new one goes.
struct Slot {
    // When taken is false this may equal the number of children, which means appending.
    size_t index;
    bool taken;
};

static Slot slot_for(std::span<Element const> children, std::string_view name, SchemaOrder const& order)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (element_name(children[i]) == name)
            return Slot { i, true };
    }
    return Slot { order.position(children, name), false };
}

static Element& put_in_slot(ElementList& children, Slot slot, Element element)
{
    if (slot.taken) {
        children[slot.index] = std::move(element);
        return children[slot.index];
    }
    return *children.insert(children.begin() + static_cast<std::ptrdiff_t>(slot.index), std::move(element));
}

Element& put_child(ElementList& children, Element element, SchemaOrder const& order)
{
    // The name is read before the element is moved from; keep the two steps in this order.
    Slot slot = slot_for(children, element_name(element), order);
    return put_in_slot(children, slot, std::move(element));
}

bool remove_children(ElementList& children, std::string_view name)
{
    return erase_if(children, [&](Element const& child) { return element_name(child) == name; }) > 0;
}

Element& put_child(GenericElement& parent, Element element, SchemaOrder const& order)
{
    Slot slot = slot_for(parent.children, element_name(element), order);
    // Replacing a child shifts no index, so the text pieces need a change only on insertion.
    if (!slot.taken) {
        for (auto& piece : parent.texts) {
            // A piece at the insertion index stays in front of the new child: inserting at 1 turns
            // places 0, 1, 2 into 0, 1, 3.
            if (piece.before_child > slot.index)
                ++piece.before_child;
        }
    }
    return put_in_slot(parent.children, slot, std::move(element));
}

bool remove_children(GenericElement& parent, std::string_view name)
{
    bool removed = false;
    // Going backwards, an erase shifts only children already visited.
    for (size_t i = parent.children.size(); i-- > 0;) {
        if (element_name(parent.children[i]) != name)
            continue;
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& piece : parent.texts) {
            // Removing child 1 turns places 1 and 2 into 1 and 1, so the text on both sides of it
            // now precedes the child that follows.
            if (piece.before_child > i)
                --piece.before_child;
        }
        removed = true;
    }
    return removed;
}

}
