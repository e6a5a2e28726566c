/*
 * Reads children in source order and leaves that list untouched, working out the schema's order
 * anew at each write.
 */
#include "docx/core/OrderedContainer.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/SchemaOrder.h"

namespace quarvel::docx {

void OrderedContainer::read_children_of(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
}

stdx::ErrorOr<void> OrderedContainer::write_ordered(TextSink& sink, Kind self) const
{
    auto name = kind_xml_name(self);
    write_start(sink, name);
    write_attributes(sink, attributes);
    if (children.empty() && !kind_always_has_end_tag(self)) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    // A child whose name has no place goes with the child before it.
    auto order = schema_order_of(self);
    // Without an order for this kind, or without a permutation, the children go out as stored. A
    // child that fails to write ends the function early, before the end tag.
    auto indices = order ? order->permutation(children) : std::nullopt;
    if (indices) {
        for (size_t index : *indices)
            TRY(children[index].write(sink));
    } else {
        for (auto const& child : children)
            TRY(child.write(sink));
    }
    write_end(sink, name);
    return sink.status();
}

}
