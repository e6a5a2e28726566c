/*
 * Keeps a property list in the sequence given by a table, where a child's place is the index of
 * its entry. The constructor turns the table into a lookup by kind and a short list of names, and
 * the other methods ask those for places. Reading leaves children in the order met, put inserts by
 * place, and write sorts only when the list is out of order. Children without a place borrow the
 * one before them through effective_places, which put and write share so that both treat such
 * children alike.
 */
#include "docx/elements/run/PropertyOrder.h"

#include "docx/core/ElementReader.h"
#include "docx/core/GenericElement.h"
#include "docx/core/TextSink.h"
#include "docx/elements/run/ChildReading.h"
#include "docx/core/ContainerWriting.h"

#include <algorithm>
#include <cassert>

namespace quarvel::docx {

PropertyOrder::PropertyOrder(std::span<Entry const> entries)
{
    // Places are stored in a uint8_t and 0xff is reserved for unplaced, so a larger table would
    // wrap or collide with that mark.
    assert(entries.size() < unplaced);
    m_kind_place.fill(unplaced);
    for (size_t i = 0; i < entries.size(); ++i) {
        auto const& entry = entries[i];
        auto place = static_cast<uint8_t>(i);
        if (entry.kind == Kind::GenericElement) {
            m_named.push_back(NamedPlace { entry.name, place });
            continue;
        }
        // A kind listed twice takes its last entry, whereas place_by_name returns the first match
        // for a name.
        m_kind_place[static_cast<size_t>(entry.kind)] = place;
        m_typed[static_cast<size_t>(entry.kind)] = entry.repeat == Repeat::Once;
    }
}

uint8_t PropertyOrder::place(Element const& child) const
{
    if (!child.is(Kind::GenericElement))
        return m_kind_place[static_cast<size_t>(child.kind())];
    return place_by_name(child.generic()->name);
}

uint8_t PropertyOrder::place_by_name(std::string_view name) const
{
    for (auto const& named : m_named) {
        if (named.name == name)
            return named.place;
    }
    return unplaced;
}

uint8_t PropertyOrder::place_of_name(std::string_view name, Kind parent) const
{
    Kind kind = ElementReader::resolve_kind(name, parent);
    // A name that resolves to a kind is looked up by kind alone, even if the table also lists it
    // by name.
    if (kind != Kind::GenericElement)
        return m_kind_place[static_cast<size_t>(kind)];
    return place_by_name(name);
}

void PropertyOrder::read_children(StartTag const& tag, ElementReader& reader, Kind self, ElementList& children) const
{
    read_each_child(tag, reader, self, [&](Element child) {
        // The later value takes over the slot of the earlier one: reading A1, B, A2 leaves A2, B.
        if (is_typed(child.kind())) {
            if (Element* held = find_child(children, child.kind())) {
                *held = std::move(child);
                return;
            }
        }
        if (children.empty())
            children.reserve(8);
        children.push_back(std::move(child));
    });
}

// The place each child is written at: its own, or that of the child before it.
static void effective_places(PropertyOrder const& order, std::span<Element const> children, std::vector<uint8_t>& places)
{
    places.resize(children.size());
    uint8_t previous = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        uint8_t place = order.place(children[i]);
        // Places 2, unplaced, 5 become 2, 2, 5. An unplaced child at the front gets 0 and so stays
        // ahead of the rest.
        places[i] = place == PropertyOrder::unplaced ? previous : place;
        previous = places[i];
    }
}

Element& PropertyOrder::put(ElementList& children, Element child) const
{
    if (is_typed(child.kind())) {
        if (Element* held = find_child(children, child.kind())) {
            *held = std::move(child);
            return *held;
        }
    }
    uint8_t place = this->place(child);
    std::vector<uint8_t> places;
    effective_places(*this, children, places);
    size_t at = children.size();
    if (place != unplaced) {
        // Searching for a strictly greater place puts the child behind those with an equal place,
        // so repeated kinds stay in the order they were added. With places 2, 2, 5 a child of
        // place 3 goes in at index 2. An unplaced child skips this search and goes to the end.
        auto later = std::find_if(places.begin(), places.end(), [&](uint8_t other) { return other > place; });
        at = static_cast<size_t>(later - places.begin());
    }
    return *children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
}

stdx::ErrorOr<void> PropertyOrder::write(TextSink& sink, std::span<Element const> children) const
{
    bool in_order = true;
    uint8_t previous = 0;
    for (auto const& child : children) {
        uint8_t place = this->place(child);
        // Unplaced children cannot break the order, since they follow whatever stands before them.
        if (place == unplaced)
            continue;
        if (place < previous) {
            in_order = false;
            break;
        }
        previous = place;
    }
    if (in_order) {
        for (auto const& child : children)
            TRY(child.write(sink));
        return sink.status();
    }
    std::vector<uint8_t> places;
    effective_places(*this, children, places);
    std::vector<uint32_t> indices(children.size());
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    // Stability keeps an unplaced child behind its predecessor: places 5, unplaced, 2 become 5, 5,
    // 2 and are written as the third, first and second child. Sorting indices leaves the const
    // list untouched.
    std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) { return places[a] < places[b]; });
    for (uint32_t index : indices)
        TRY(children[index].write(sink));
    return sink.status();
}

stdx::ErrorOr<void> PropertyOrder::write_container(TextSink& sink, std::string_view name, KeptAttributes const& attributes, std::span<Element const> children) const
{
    return write_with_children(sink, name, attributes, !children.empty(), [&] { return write(sink, children); });
}

Element const* find_child(ElementList const& children, Kind kind)
{
    for (auto const& child : children) {
        if (child.is(kind))
            return &child;
    }
    return nullptr;
}

Element* find_child(ElementList& children, Kind kind)
{
    for (auto& child : children) {
        if (child.is(kind))
            return &child;
    }
    return nullptr;
}

bool remove_children(ElementList& children, Kind kind)
{
    auto removed = erase_if(children, [&](Element const& child) { return child.is(kind); });
    return removed > 0;
}

}
