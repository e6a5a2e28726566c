#include "docx/core/ChildOrder.h"

#include "docx/core/ElementReader.h"
#include "docx/core/GenericElement.h"
#include "docx/core/TextSink.h"

#include <algorithm>
#include <bitset>
#include <memory>

namespace quarvel::docx {

namespace {

#define QUARVEL_CHILD_ORDER(Record, ...) constexpr std::string_view Record##_order[] = { __VA_ARGS__ };
#include "docx/core/ChildOrders.def"
#undef QUARVEL_CHILD_ORDER

}

// The property lists of a paragraph and a run: a property read twice is held once, as Word
// reads it. Other containers keep every child as it came.
constexpr Kind one_of_each[] = { Kind::PPr, Kind::RPr };

struct ChildOrderTable {
    std::vector<std::unique_ptr<ChildOrder>> held;
    std::array<ChildOrder const*, kind_count> orders {};

    ChildOrderTable()
    {
#define QUARVEL_CHILD_ORDER(Record, ...) add(Kind::Record, Record##_order);
#include "docx/core/ChildOrders.def"
#undef QUARVEL_CHILD_ORDER
    }

    void add(Kind parent, std::span<std::string_view const> slots)
    {
        auto order = std::make_unique<ChildOrder>();
        order->m_parent = parent;
        order->m_one_of_each = std::find(std::begin(one_of_each), std::end(one_of_each), parent) != std::end(one_of_each);
        order->m_kind_place.fill(ChildOrder::unplaced);
        std::array<bool, kind_count> seen {};
        for (size_t slot = 0; slot < slots.size() && slot < ChildOrder::unplaced; ++slot) {
            auto place = static_cast<uint8_t>(slot);
            std::string_view names = slots[slot];
            if (names.ends_with('*'))
                names.remove_suffix(1);
            else
                order->m_single.set(place);
            while (!names.empty()) {
                size_t blank = names.find(' ');
                std::string_view name = names.substr(0, blank);
                names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
                // A name the content model allows in several places (range marks before and
                // among a table's rows) has no place of its own: it stays where it stands.
                Kind kind = ElementReader::resolve_kind(name, parent);
                if (kind == Kind::GenericElement) {
                    auto named = std::find_if(order->m_named.begin(), order->m_named.end(), [&](auto const& entry) { return entry.name == name; });
                    if (named == order->m_named.end())
                        order->m_named.push_back(ChildOrder::NamedPlace { name, place });
                    else if (named->place != place)
                        named->place = ChildOrder::unplaced;
                    continue;
                }
                uint8_t& held = order->m_kind_place[static_cast<size_t>(kind)];
                if (held == ChildOrder::unplaced && !seen[static_cast<size_t>(kind)])
                    held = place;
                else if (held != place)
                    held = ChildOrder::unplaced;
                seen[static_cast<size_t>(kind)] = true;
            }
        }
        for (size_t kind = 0; kind < kind_count; ++kind)
            order->m_kind_held_once[kind] = order->m_one_of_each && order->holds_one(order->m_kind_place[kind]);
        orders[static_cast<size_t>(parent)] = order.get();
        held.push_back(std::move(order));
    }
};

static ChildOrderTable const& table()
{
    static ChildOrderTable const instance;
    return instance;
}

std::string_view element_name(Element const& element)
{
    if (auto const* generic = element.as<GenericElement>())
        return generic->name;
    return kind_xml_name(element.kind());
}

ChildOrder const* ChildOrder::of(Kind parent)
{
    return table().orders[static_cast<size_t>(parent)];
}

std::span<ChildOrder const* const, kind_count> ChildOrder::of_every_kind()
{
    return table().orders;
}

uint8_t ChildOrder::place_of_name(std::string_view name) const
{
    for (auto const& named : m_named) {
        if (named.name == name)
            return named.place;
    }
    return unplaced;
}

uint8_t ChildOrder::place(Element const& child) const
{
    if (auto const* generic = child.as<GenericElement>())
        return generic->name.empty() ? unplaced : place_of_name(generic->name);
    return m_kind_place[static_cast<size_t>(child.kind())];
}

std::optional<std::vector<uint32_t>> ChildOrder::permutation(std::span<Element const> children) const
{
    // Most lists are in order: found without allocating.
    uint8_t previous = 0;
    bool in_order = true;
    for (auto const& child : children) {
        uint8_t own = place(child);
        if (own == unplaced)
            continue;
        if (own < previous) {
            in_order = false;
            break;
        }
        previous = own;
    }
    if (in_order)
        return std::nullopt;

    // Each child's place; an unplaced child takes the place of the child before it.
    std::vector<uint8_t> places(children.size());
    previous = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        uint8_t own = place(children[i]);
        places[i] = own == unplaced ? previous : own;
        previous = places[i];
    }
    std::vector<uint32_t> indices(children.size());
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) { return places[a] < places[b]; });
    return indices;
}

size_t ChildOrder::position(std::span<Element const> children, Element const& child) const
{
    uint8_t own = place(child);
    if (own == unplaced)
        return children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        uint8_t other = place(children[i]);
        if (other != unplaced && other > own)
            return i;
    }
    return children.size();
}

bool ChildOrder::drop_repeats(ElementList& children) const
{
    if (!m_one_of_each)
        return false;
    // Only typed children: an element the model does not know is kept however often it comes.
    std::bitset<256> seen;
    bool repeated = false;
    for (auto const& child : children) {
        if (child.is(Kind::GenericElement))
            continue;
        uint8_t own = m_kind_place[static_cast<size_t>(child.kind())];
        if (!holds_one(own))
            continue;
        if (seen.test(own)) {
            repeated = true;
            break;
        }
        seen.set(own);
    }
    if (!repeated)
        return false;
    // Of each repeated one, the last is kept, in the place of the first.
    std::array<int32_t, 256> last;
    last.fill(-1);
    for (size_t i = 0; i < children.size(); ++i) {
        auto const& child = children[i];
        if (child.is(Kind::GenericElement))
            continue;
        uint8_t own = m_kind_place[static_cast<size_t>(child.kind())];
        if (holds_one(own))
            last[own] = static_cast<int32_t>(i);
    }
    ElementList kept;
    kept.reserve(children.size());
    std::array<int32_t, 256> at;
    at.fill(-1);
    for (size_t i = 0; i < children.size(); ++i) {
        auto& child = children[i];
        uint8_t own = child.is(Kind::GenericElement) ? unplaced : m_kind_place[static_cast<size_t>(child.kind())];
        if (!holds_one(own)) {
            kept.push_back(std::move(child));
            continue;
        }
        if (at[own] < 0) {
            at[own] = static_cast<int32_t>(kept.size());
            kept.push_back(std::move(children[static_cast<size_t>(last[own])]));
        }
    }
    children = std::move(kept);
    return true;
}

// Whether a list as read needs nothing done: its children in order and, in a property list,
// no typed child repeated where its place holds one. Most lists are; one pass tells.
static bool is_settled(ChildOrder const& order, std::span<Element const> children)
{
    ChildOrder::SettledCheck check(&order);
    for (auto const& child : children) {
        if (!check.add(child))
            return false;
    }
    return true;
}

void order_read_children(Kind parent, ElementList& children)
{
    auto const* order = ChildOrder::of(parent);
    if (!order || children.empty() || is_settled(*order, children))
        return;
    order->drop_repeats(children);
    auto indices = order->permutation(children);
    if (!indices)
        return;
    ElementList sorted;
    sorted.reserve(children.size());
    for (uint32_t index : *indices)
        sorted.push_back(std::move(children[index]));
    children = std::move(sorted);
}

Element& insert_child(Kind parent, ElementList& children, Element child)
{
    auto const* order = ChildOrder::of(parent);
    size_t at = order ? order->position(children, child) : children.size();
    return *children.insert(children.begin() + at, std::move(child));
}

Element& set_child(Kind parent, ElementList& children, Element child)
{
    std::string_view name = element_name(child);
    for (size_t i = children.size(); i-- > 0;) {
        bool same = child.is(Kind::GenericElement) ? children[i].is(Kind::GenericElement) && element_name(children[i]) == name : children[i].is(child.kind());
        if (same) {
            children[i] = std::move(child);
            return children[i];
        }
    }
    return insert_child(parent, children, std::move(child));
}

size_t remove_children(ElementList& children, Kind kind)
{
    return erase_if(children, [&](Element const& child) { return child.is(kind); });
}

size_t remove_named_children(ElementList& children, std::string_view name)
{
    return erase_if(children, [&](Element const& child) { return element_name(child) == name; });
}

Element const* last_child(std::span<Element const> children, Kind kind)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(kind))
            return &children[i];
    }
    return nullptr;
}

Element* last_child(ElementList& children, Kind kind)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(kind))
            return &children[i];
    }
    return nullptr;
}

Element const* last_named(std::span<Element const> children, std::string_view name)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (element_name(children[i]) == name)
            return &children[i];
    }
    return nullptr;
}

stdx::ErrorOr<void> write_children_in_order(TextSink& sink, Kind parent, std::span<Element const> children)
{
    auto const* order = ChildOrder::of(parent);
    auto indices = order ? order->permutation(children) : std::nullopt;
    if (indices) {
        for (uint32_t index : *indices)
            TRY(children[index].write(sink));
    } else {
        for (auto const& child : children)
            TRY(child.write(sink));
    }
    return sink.status();
}

}
