#include "docx/core/SchemaOrder.h"

#include "docx/core/GenericElement.h"

#include <algorithm>
#include <array>

namespace quarvel::docx {

namespace {

#define QUARVEL_CHILD_ORDER(Record, ...) constexpr std::string_view Record##_order[] = { __VA_ARGS__ };
#include "docx/core/ChildOrders.def"
#undef QUARVEL_CHILD_ORDER

// Each kind's order; empty for a kind without one.
constexpr auto orders = [] {
    std::array<std::span<std::string_view const>, kind_count> result {};
#define QUARVEL_CHILD_ORDER(Record, ...) result[static_cast<size_t>(Kind::Record)] = Record##_order;
#include "docx/core/ChildOrders.def"
#undef QUARVEL_CHILD_ORDER
    return result;
}();

}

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

std::optional<std::vector<size_t>> SchemaOrder::permutation(std::span<Element const> children) const
{
    // Each child's place; an unlisted child takes the place of the child before it.
    auto for_each_place = [&](auto&& visit) {
        size_t previous = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            size_t own = place(element_name(children[i])).value_or(previous);
            if (!visit(own, previous, i))
                return false;
            previous = own;
        }
        return true;
    };
    // Most lists are in order: found without allocating.
    if (for_each_place([](size_t own, size_t previous, size_t) { return own >= previous; }))
        return std::nullopt;

    std::vector<std::pair<size_t, size_t>> order;
    order.reserve(children.size());
    for_each_place([&](size_t own, size_t, size_t index) {
        order.emplace_back(own, index);
        return true;
    });
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::vector<size_t> indices;
    indices.reserve(order.size());
    for (auto const& [own, index] : order)
        indices.push_back(index);
    return indices;
}

bool SchemaOrder::sort(ElementList& children) const
{
    auto indices = permutation(children);
    if (!indices)
        return false;
    ElementList sorted;
    sorted.reserve(children.size());
    for (size_t index : *indices)
        sorted.push_back(std::move(children[index]));
    children = std::move(sorted);
    return true;
}

std::optional<SchemaOrder> schema_order_of(Kind kind)
{
    auto names = orders[static_cast<size_t>(kind)];
    if (names.empty())
        return std::nullopt;
    return SchemaOrder { names };
}

void sort_in_schema_order(Kind kind, ElementList& children)
{
    if (auto order = schema_order_of(kind))
        order->sort(children);
}

}
