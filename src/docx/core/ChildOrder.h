#pragma once

#include "docx/core/Element.h"
#include "docx/core/ElementList.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class TextSink;

// The XML name of an element as written: its kind's name, or the name its generic record
// holds (empty for character data kept in its place).
std::string_view element_name(Element const&);

// The schema's order of one kind's children (ChildOrders.def, generated from the schema data).
// A child's place is found by its kind (a name several kinds share is read as under this
// parent) or, for an element the model has no kind for, by its name. A child without a place
// (an extension, a bookmark among rows, character data) stays behind the child before it.
class ChildOrder {
public:
    static constexpr uint8_t unplaced = 0xff;

    // The order of `parent`'s children; null for a kind whose content model has none.
    static ChildOrder const* of(Kind parent);
    // The same, by kind.
    static std::span<ChildOrder const* const, kind_count> of_every_kind();

    uint8_t place(Element const&) const;
    uint8_t place_of_name(std::string_view name) const;
    uint8_t place_of_kind(Kind kind) const { return m_kind_place[static_cast<size_t>(kind)]; }
    // Whether a typed child of `kind` is held once (its place holds one, in a property list).
    bool held_once(Kind kind) const { return m_kind_held_once[static_cast<size_t>(kind)]; }
    // Whether a place holds one child at most.
    bool holds_one(uint8_t place) const { return place != unplaced && m_single.test(place); }

    // The indices of the children in schema order (stable); nothing when they are in order.
    std::optional<std::vector<uint32_t>> permutation(std::span<Element const>) const;
    // Where a new child goes: before the first child that comes after it, else last.
    size_t position(std::span<Element const>, Element const& child) const;
    // In a property list (w:pPr, w:rPr), a typed child read again where its place holds one:
    // the later one replaces the earlier, in the earlier one's place. True when any was dropped.
    bool drop_repeats(ElementList&) const;

    // Follows a list child by child: whether it is settled so far, its children in order and,
    // in a property list, no typed child repeated where its place holds one (see
    // order_read_children), so that a list read so needs no second look.
    class SettledCheck {
    public:
        // `order` is not null once a child is added.
        explicit SettledCheck(ChildOrder const* order)
            : m_order(order)
        {
        }
        // A child's place and whether it is held once, folded into two numbers: the list follows
        // in order with the child while it has got below `bound`, and has got to `reached` after.
        // Where a place is twice the place number, a child held once reaches the odd number past
        // it, which bars another held once there.
        struct Mark {
            uint16_t bound { 0 };
            uint16_t reached { 0 };
        };
        static constexpr Mark mark_of(uint8_t place, bool held_once)
        {
            if (place == unplaced)
                return { 0xffff, 0 };
            return { static_cast<uint16_t>(2 * place + (held_once ? 1 : 2)), static_cast<uint16_t>(2 * place + (held_once ? 1 : 0)) };
        }
        // False when the list with `child` added is not settled. The places seen rise, so a
        // repeat can only be of the place seen last.
        bool add(Element const& child)
        {
            Kind kind = child.kind();
            if (kind != Kind::GenericElement)
                return add_typed(m_order->place_of_kind(kind), m_order->held_once(kind));
            return add_typed(m_order->place(child), false);
        }
        // The same for a typed child whose place and whether it is held once are known.
        bool add_typed(uint8_t own, bool held_once) { return add_marked(mark_of(own, held_once)); }
        bool add_marked(Mark mark)
        {
            if (mark.bound <= m_reached)
                return false;
            m_reached = std::max(m_reached, mark.reached);
            return true;
        }

    private:
        ChildOrder const* m_order;
        // How far the list has got (see Mark).
        uint16_t m_reached { 0 };
    };

private:
    friend struct ChildOrderTable;

    Kind m_parent { Kind::GenericElement };
    std::array<uint8_t, kind_count> m_kind_place {};
    // Whether a typed child of a kind is held once: its place holds one in a property list.
    std::array<bool, kind_count> m_kind_held_once {};
    std::bitset<256> m_single; // places that hold one child
    bool m_one_of_each { false };
    struct NamedPlace {
        std::string_view name;
        uint8_t place;
    };
    std::vector<NamedPlace> m_named;
};

// A child list kept in its parent's schema order; for a parent without an order, new
// children go last.

// The children as read, settled: in a property list, of a typed child repeated where the
// schema allows one the later is kept; children out of order are put in order (a list in order
// is left untouched).
void order_read_children(Kind parent, ElementList&);
// Inserts a child at its place.
Element& insert_child(Kind parent, ElementList&, Element);
// Replaces the last child of the same kind (the same name, for a generic element), or inserts.
Element& set_child(Kind parent, ElementList&, Element);
// Removes every child of a kind; how many.
size_t remove_children(ElementList&, Kind);
// Removes every child of a name; how many.
size_t remove_named_children(ElementList&, std::string_view name);

// The last child of a kind (the one in effect where a file repeats it), or null.
Element const* last_child(std::span<Element const>, Kind);
Element* last_child(ElementList&, Kind);
// The last child with this name, whatever its kind ("w14:defaultImageDpi").
Element const* last_named(std::span<Element const>, std::string_view name);

template<typename Record>
Record const* last_of(std::span<Element const> children)
{
    Element const* child = last_child(children, RecordKind<Record>::value);
    return child ? child->as<Record>() : nullptr;
}
template<typename Record>
Record* last_of(ElementList& children)
{
    Element* child = last_child(children, RecordKind<Record>::value);
    return child ? child->as<Record>() : nullptr;
}

// Every child, in schema order when it is known (a list in order is written as it stands).
stdx::ErrorOr<void> write_children_in_order(TextSink&, Kind parent, std::span<Element const>);

}
