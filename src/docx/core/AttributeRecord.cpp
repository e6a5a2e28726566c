#include "docx/core/AttributeRecord.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

std::optional<std::string_view> AttributeRecord::attribute(std::string_view name) const
{
    return find_attribute(attributes, name);
}

void AttributeRecord::read_start(StartTag const& tag, ElementReader& reader)
{
    attributes = reader.read_all_attributes(tag);
}

void AttributeRecord::read_leaf_content(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, tag.name);
}

stdx::ErrorOr<void> AttributeRecord::write_leaf(TextSink& sink, std::string_view name) const
{
    write_start(sink, name);
    write_attributes(sink, attributes);
    write_empty_close(sink);
    return sink.status();
}

}
