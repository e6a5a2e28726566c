/*
 * Keeps the attributes of a marker element and writes them back on an empty tag. The element's
 * name comes from the Kind the caller passes, so one shape can serve more than one record.
 */
#include "docx/elements/settings/MarkerSetting.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

void MarkerSetting::read_start(StartTag const& tag, ElementReader& reader, Kind)
{
    attributes = reader.read_all_attributes(tag);
}

void MarkerSetting::read_rest(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_leaf(tag, kind_xml_name(self));
}

stdx::ErrorOr<void> MarkerSetting::write_as(TextSink& sink, Kind self) const
{
    write_start(sink, kind_xml_name(self));
    write_attributes(sink, attributes);
    write_empty_close(sink);
    return sink.status();
}

}
