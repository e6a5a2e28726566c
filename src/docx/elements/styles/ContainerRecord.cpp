/*
 * Finds, places and writes the children of a record that keeps them in one list. Reading sorts the
 * children into schema order; later inserts compare places in that order to position a new child,
 * and writing emits the list as it stands.
 */
#include "docx/elements/styles/ContainerRecord.h"

#include "docx/core/ElementReader.h"
#include "docx/core/SchemaOrder.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/GenericElement.h"

namespace quarvel::docx {

Element const* ContainerRecord::last_child(Kind kind) const
{
    // The comparison uses the index before the decrement, so it runs from size - 1 down to 0 and
    // an empty list is skipped.
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(kind))
            return &children[i];
    }
    return nullptr;
}

Element* ContainerRecord::last_child(Kind kind)
{
    return const_cast<Element*>(static_cast<ContainerRecord const*>(this)->last_child(kind));
}

Element& ContainerRecord::set_child(Element child, ChildOrder order)
{
    // Replacement keeps the position and leaves earlier children of the kind alone; the order
    // counts only for an insert.
    if (Element* existing = last_child(child.kind())) {
        *existing = std::move(child);
        return *existing;
    }
    return insert_child(std::move(child), order);
}

Element& ContainerRecord::insert_child(Element child, ChildOrder order)
{
    size_t position = 0;
    SchemaOrder const schema_order { order };
    // With children at places 0, 2 and 5, a new child of place 2 goes to index 2, after its equal.
    // One that precedes them all goes to index 0. Children with no place in the order are passed
    // over, and a new child with none goes last.
    if (auto rank = schema_order.place(element_name(child))) {
        for (size_t i = 0; i < children.size(); ++i) {
            auto other = schema_order.place(element_name(children[i]));
            if (other && *other <= *rank)
                position = i + 1;
        }
    } else {
        position = children.size();
    }
    return *children.insert(children.begin() + static_cast<ptrdiff_t>(position), std::move(child));
}

void ContainerRecord::remove_children(Kind kind)
{
    erase_if(children, [&](Element const& child) { return child.is(kind); });
}

void ContainerRecord::read_all_attributes(StartTag const& tag, ElementReader& reader)
{
    attributes = reader.read_all_attributes(tag);
}

void ContainerRecord::read_children(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
    sort_in_schema_order(self, children);
}

stdx::ErrorOr<void> ContainerRecord::write_rest(TextSink& sink, std::string_view name) const
{
    write_attributes(sink, attributes);
    return write_children_and_end(sink, name, children);
}

stdx::ErrorOr<void> ContainerRecord::write_whole(TextSink& sink, std::string_view name) const
{
    write_start(sink, name);
    return write_rest(sink, name);
}

}
