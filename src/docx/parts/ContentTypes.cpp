/*
 * Models the package's content type list: defaults by file extension and overrides by part name,
 * held as children of one Types element in a single ordered list. Reading takes two steps, with
 * read_attributes making the record from its start tag and read then handling its content.
 * Attributes the records don't model are kept and written back.
 */
#include "docx/parts/ContentTypes.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/Namespaces.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// Shared by Default and Override, which differ only in the name of their first attribute and the
// members they fill. An attribute that is absent leaves its member empty.
template<typename Record>
static Record read_two_attributes(StartTag const& tag, ElementReader& reader, std::string_view first_name, std::string Record::*first,
    std::string Record::*second)
{
    Record record;
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (attribute.name == first_name)
            record.*first = std::string(attribute.value);
        else if (attribute.name == "ContentType")
            record.*second = std::string(attribute.value);
        else
            record.attributes.append(std::string(attribute.name), std::string(attribute.value));
    });
    return record;
}

Default Default::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return read_two_attributes<Default>(tag, reader, "Extension", &Default::extension, &Default::content_type);
}

void Default::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "Default");
}

stdx::ErrorOr<void> Default::write(TextSink& sink) const
{
    write_start(sink, "Default");
    write_attribute(sink, "Extension", extension);
    write_attribute(sink, "ContentType", content_type);
    // Kept attributes follow the two modelled ones, whatever their order was in the source.
    attributes.write(sink);
    write_empty_close(sink);
    // The result is asked of the sink once, after the last write.
    return sink.status();
}

Override Override::make(std::string_view part_name, std::string_view content_type)
{
    return Override { std::string(part_name), std::string(content_type), {} };
}

Override Override::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return read_two_attributes<Override>(tag, reader, "PartName", &Override::part_name, &Override::content_type);
}

void Override::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "Override");
}

stdx::ErrorOr<void> Override::write(TextSink& sink) const
{
    write_start(sink, "Override");
    write_attribute(sink, "PartName", part_name);
    write_attribute(sink, "ContentType", content_type);
    attributes.write(sink);
    write_empty_close(sink);
    return sink.status();
}

Types Types::new_default()
{
    Types types;
    // The namespace is stored as an ordinary attribute because write() adds none itself; without
    // it the written root would be in no namespace.
    types.attributes.append("xmlns", std::string(namespaces::content_types));
    types.add_default(Default { "rels", "application/vnd.openxmlformats-package.relationships+xml", {} });
    types.add_default(Default { "xml", "application/xml", {} });
    // These parts end in .xml, so without an override they would count as plain application/xml.
    // The blank template holds webSettings.xml, core.xml and app.xml; the other parts named here
    // have to come from elsewhere.
    types.add_override(Override::make("/word/document.xml", content_types::document));
    types.add_override(Override::make("/word/styles.xml", content_types::styles));
    types.add_override(Override::make("/word/settings.xml", content_types::settings));
    types.add_override(Override::make("/word/webSettings.xml", content_types::web_settings));
    types.add_override(Override::make("/word/fontTable.xml", content_types::font_table));
    types.add_override(Override::make("/word/theme/theme1.xml", content_types::theme));
    types.add_override(Override::make("/docProps/core.xml", content_types::core_properties));
    types.add_override(Override::make("/docProps/app.xml", content_types::extended_properties));
    return types;
}

Default const* Types::find_default(std::string_view extension) const
{
    // Both kinds share the list, so as<Default>() skips the overrides. The pointer returned leads
    // into `children` and shouldn't be held across a change to it.
    for (auto const& child : children) {
        if (auto const* entry = child.as<Default>(); entry && entry->extension == extension)
            return entry;
    }
    return nullptr;
}

Override const* Types::find_override(std::string_view part_name) const
{
    for (auto const& child : children) {
        if (auto const* entry = child.as<Override>(); entry && entry->part_name == part_name)
            return entry;
    }
    return nullptr;
}

void Types::add_default(Default entry)
{
    // The first entry for an extension wins, and a later one is dropped without an error even if
    // its type differs. After new_default(), adding "xml" with "text/xml" leaves
    // "application/xml".
    if (!find_default(entry.extension))
        children.push_back(Element::make<Default>(std::move(entry)));
}

void Types::add_override(Override entry)
{
    // As with defaults, a part name that is already listed keeps its content type.
    if (!find_override(entry.part_name))
        children.push_back(Element::make<Override>(std::move(entry)));
}

Types Types::read_attributes(StartTag const& tag, ElementReader& reader)
{
    // The child list starts empty and is filled by read().
    return Types { {}, KeptAttributes::read_all(tag, reader) };
}

void Types::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_children(tag, Kind::Types, children);
}

stdx::ErrorOr<void> Types::write(TextSink& sink) const
{
    write_start(sink, "Types");
    attributes.write(sink);
    return write_children_and_close(sink, Kind::Types, children);
}

}
