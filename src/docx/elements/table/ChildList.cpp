#include "docx/elements/table/ChildList.h"

#include "docx/core/GenericElement.h"

#include <algorithm>

namespace quarvel::docx {

std::string_view element_name(Element const& element)
{
    if (auto const* generic = element.generic(); generic && element.is(Kind::GenericElement))
        return generic->name;
    return kind_xml_name(element.kind());
}

std::optional<size_t> SchemaOrder::place(std::string_view name) const
{
    for (size_t i = 0; i < names.size(); ++i) {
        std::string_view slot = names[i];
        if (slot == name)
            return i;
        // Only a slot of several names is longer than one of them.
        while (slot.size() > name.size()) {
            size_t blank = slot.find(' ');
            if (blank == std::string_view::npos)
                break;
            if (slot.substr(0, blank) == name)
                return i;
            slot.remove_prefix(blank + 1);
            if (slot == name)
                return i;
        }
    }
    return std::nullopt;
}

size_t SchemaOrder::position(std::span<Element const> children, std::string_view name) const
{
    auto own = place(name);
    if (!own)
        return children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        if (auto other = place(element_name(children[i])); other && *other > *own)
            return i;
    }
    return children.size();
}

bool SchemaOrder::sort(std::vector<Element>& children) const
{
    // Each child's place; an unlisted child takes the place of the child before it.
    auto places = [&](auto&& visit) {
        size_t previous = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            size_t own = place(element_name(children[i])).value_or(previous);
            if (!visit(own, previous, i))
                return false;
            previous = own;
        }
        return true;
    };
    if (places([](size_t own, size_t previous, size_t) { return own >= previous; }))
        return false;

    std::vector<std::pair<size_t, size_t>> order;
    order.reserve(children.size());
    places([&](size_t own, size_t, size_t index) {
        order.emplace_back(own, index);
        return true;
    });
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::vector<Element> sorted;
    sorted.reserve(children.size());
    for (auto const& [own, index] : order)
        sorted.push_back(std::move(children[index]));
    children = std::move(sorted);
    return true;
}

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

static Element& put_in_slot(std::vector<Element>& children, Slot slot, Element element)
{
    if (slot.taken) {
        children[slot.index] = std::move(element);
        return children[slot.index];
    }
    return *children.insert(children.begin() + static_cast<std::ptrdiff_t>(slot.index), std::move(element));
}

Element& put_child(std::vector<Element>& children, Element element, SchemaOrder const& order)
{
    Slot slot = slot_for(children, element_name(element), order);
    return put_in_slot(children, slot, std::move(element));
}

bool remove_children(std::vector<Element>& children, std::string_view name)
{
    return std::erase_if(children, [&](Element const& child) { return element_name(child) == name; }) > 0;
}

Element& put_child(GenericElement& parent, Element element, SchemaOrder const& order)
{
    Slot slot = slot_for(parent.children, element_name(element), order);
    if (!slot.taken) {
        for (auto& piece : parent.texts) {
            if (piece.before_child > slot.index)
                ++piece.before_child;
        }
    }
    return put_in_slot(parent.children, slot, std::move(element));
}

bool remove_children(GenericElement& parent, std::string_view name)
{
    bool removed = false;
    for (size_t i = parent.children.size(); i-- > 0;) {
        if (element_name(parent.children[i]) != name)
            continue;
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& piece : parent.texts) {
            if (piece.before_child > i)
                --piece.before_child;
        }
        removed = true;
    }
    return removed;
}

}
