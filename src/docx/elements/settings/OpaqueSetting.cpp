/*
 * Carries a settings element through reading and writing with its attributes and children. Reading
 * sorts the children by the schema order of the Kind given, so writing emits the list as it
 * stands.
 */
#include "docx/elements/settings/OpaqueSetting.h"

#include "docx/core/ElementReader.h"
#include "docx/core/SchemaOrder.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

void OpaqueSetting::read_start(StartTag const& tag, ElementReader& reader, Kind)
{
    attributes = reader.read_all_attributes(tag);
}

void OpaqueSetting::read_rest(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
    sort_in_schema_order(self, children);
}

stdx::ErrorOr<void> OpaqueSetting::write_as(TextSink& sink, Kind self) const
{
    auto name = kind_xml_name(self);
    write_start(sink, name);
    write_attributes(sink, attributes);
    return write_children_and_end(sink, name, children);
}

}
