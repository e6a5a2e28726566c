/*
 * Reads a property container in two steps, attributes then children, and writes both back under
 * the name of its kind. Children are sorted as soon as they are read, and write_list emits the
 * list as it stands.
 */
#include "docx/elements/table/PropertyList.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

void PropertyList::read_start(StartTag const& tag, ElementReader& reader)
{
    attributes = reader.read_all_attributes(tag);
}

void PropertyList::read_content(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
    m_order->sort(children);
}

stdx::ErrorOr<void> PropertyList::write_list(TextSink& sink, Kind self) const
{
    return write_container(sink, self, kind_xml_name(self), attributes, children);
}

}
