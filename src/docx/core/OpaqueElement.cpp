/*
 * Carries an element through reading and writing uninterpreted, putting its children in order
 * while reading.
 */
#include "docx/core/OpaqueElement.h"

#include "docx/core/ElementReader.h"
#include "docx/core/SchemaOrder.h"
#include "docx/core/ContainerWriting.h"

namespace quarvel::docx {

void OpaqueElement::read_start_tag(StartTag const& tag, ElementReader& reader)
{
    attributes = KeptAttributes::read_all(tag, reader);
}

void OpaqueElement::read_content(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
    // `write` emits the list as it stands, so children added later are not sorted again.
    sort_in_schema_order(self, children);
}

stdx::ErrorOr<void> OpaqueElement::write(TextSink& sink, std::string_view name) const
{
    return write_with_children(sink, name, attributes, !children.empty(), [&] { return write_children(sink, children); });
}

}
