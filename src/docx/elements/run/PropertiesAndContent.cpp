/*
 * Splits an element's children into one properties slot and a list while reading, and joins them
 * again, properties first, while writing.
 */
#include "docx/elements/run/PropertiesAndContent.h"

#include "docx/core/ElementWriter.h"
#include "docx/elements/run/ChildReading.h"

namespace quarvel::docx {

void PropertiesAndContent::read(StartTag const& tag, ElementReader& reader, Kind self, Kind properties_kind,
    ElementSlot& properties, ElementList& children)
{
    read_each_child(tag, reader, self, [&](Element child) {
        if (child.is(properties_kind)) {
            properties = std::move(child);
            return;
        }
        if (children.empty())
            children.reserve(4);
        children.push_back(std::move(child));
    });
}

stdx::ErrorOr<void> PropertiesAndContent::write(TextSink& sink, std::string_view name, ElementSlot const& properties,
    std::span<Element const> children)
{
    // The caller has already written the tag name and attributes; this closes that start tag, so
    // an element without content still gets a separate end tag.
    sink.append('>');
    if (properties)
        TRY(properties->write(sink));
    for (auto const& child : children)
        TRY(child.write(sink));
    write_end(sink, name);
    return sink.status();
}

}
