#include "docx/elements/settings/ProtectionSetting.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/settings/OpaqueSetting.h"
#include "xml/AttributeIterator.h"

namespace quarvel::docx {

std::optional<std::string_view> ProtectionSetting::plain_attribute(std::string_view name) const
{
    xml::AttributeIterator it(raw_attributes);
    xml::RawAttribute attribute;
    while (it.next(attribute)) {
        if (attribute.name == name)
            return attribute.value;
    }
    return std::nullopt;
}

std::optional<std::string_view> ProtectionSetting::edit() const
{
    return plain_attribute("w:edit");
}

std::optional<std::string_view> ProtectionSetting::enforcement() const
{
    return plain_attribute("w:enforcement");
}

void ProtectionSetting::read_start(StartTag const& tag, ElementReader& reader, Kind)
{
    // One walk checks the list (problems are noted by name only, never with a value) and
    // rebuilds it from the attributes it could read.
    TextSink rebuilt;
    size_t const noted = reader.context().diagnostics.size();
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        write_attribute(rebuilt, attribute.name, attribute.value);
    });
    if (reader.context().diagnostics.size() != noted) {
        raw_attributes = rebuilt.take_buffer();
        return;
    }
    std::string_view raw = tag.raw_attributes;
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    raw_attributes.assign(raw);
}

void ProtectionSetting::read_rest(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
}

stdx::ErrorOr<void> ProtectionSetting::write_as(TextSink& sink, Kind self) const
{
    auto name = kind_xml_name(self);
    write_start(sink, name);
    sink.append(raw_attributes);
    return write_children_and_end(sink, name, children);
}

}
