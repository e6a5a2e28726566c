#include "docx/elements/run/PropertiesAndContent.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

void PropertiesAndContent::read(StartTag const& tag, ElementReader& reader, Kind self, Kind properties_kind,
    std::optional<Element>& properties, std::vector<Element>& children)
{
    reader.read_content(
        tag, kind_xml_name(self),
        [&](StartTag const& child_tag) {
            auto child = reader.read_child(child_tag, self);
            if (!child)
                return;
            if (child->is(properties_kind))
                properties = std::move(*child);
            else {
                if (children.empty())
                    children.reserve(4);
                children.push_back(std::move(*child));
            }
        },
        [](xml::Event const&) {});
}

stdx::ErrorOr<void> PropertiesAndContent::write(TextSink& sink, std::string_view name, std::optional<Element> const& properties,
    std::span<Element const> children)
{
    sink.append('>');
    if (properties)
        TRY(properties->write(sink));
    for (auto const& child : children)
        TRY(child.write(sink));
    write_end(sink, name);
    return sink.status();
}

}
