/*
 * Shared steps for element records: reading a leaf, merging a repeated element into the earlier
 * one, and writing children with the closing tag.
 */
#include "docx/core/TypedRecord.h"

#include "docx/core/ElementReader.h"

namespace quarvel::docx {

void read_leaf_content(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, tag.name);
}

void absorb_repeat(Kind kind, KeptAttributes& attributes, ElementList& children, KeptAttributes&& later_attributes, ElementList&& later_children)
{
    for (auto const& attribute : later_attributes.list())
        attributes.set(attribute.name, attribute.value);
    children.reserve(children.size() + later_children.size());
    for (auto& child : later_children)
        children.push_back(std::move(child));
    later_children.clear();
    // The joined list holds the earlier children followed by the later ones, so it must be ordered
    // again as a whole.
    order_read_children(kind, children);
}

stdx::ErrorOr<void> write_children_and_close(TextSink& sink, Kind self, std::span<Element const> children)
{
    std::string_view name = kind_xml_name(self);
    if (children.empty() && !kind_always_has_end_tag(self)) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    // A failure returns at once, leaving the end tag unwritten.
    TRY(write_children_in_order(sink, self, children));
    write_end(sink, name);
    return sink.status();
}

}
