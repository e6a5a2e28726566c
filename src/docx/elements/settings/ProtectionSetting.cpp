/*
 * Carries a protection element's attributes as one piece of text and its children as a list.
 * Reading walks the attributes once to check them and keeps either the original text or a rebuilt
 * one. Writing puts that text straight after the element name, and lookups walk it again.
 */
#include "docx/elements/settings/ProtectionSetting.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "xml/AttributeIterator.h"

namespace quarvel::docx {

std::optional<std::string_view> ProtectionSetting::plain_attribute(std::string_view name) const
{
    xml::AttributeIterator it(raw_attributes.view());
    xml::RawAttribute attribute;
    while (it.next(attribute)) {
        if (attribute.name == name)
            return attribute.value;
    }
    return std::nullopt;
}

void ProtectionSetting::read_start(StartTag const& tag, ElementReader& reader)
{
    // One walk checks the list (problems are noted by name only, never with a value) and
    // rebuilds it from the attributes it could read.
    TextSink rebuilt;
    // Growth of this count is the sign that the walk met a problem, so it is taken before the
    // walk.
    size_t const noted = reader.context().diagnostics.size();
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        write_attribute(rebuilt, attribute.name, attribute.value);
    });
    if (reader.context().diagnostics.size() != noted) {
        raw_attributes = Text(rebuilt.buffer());
        return;
    }
    std::string_view raw = tag.raw_attributes;
    // The leading blank must stay, because write_as puts nothing between the name and this text.
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    raw_attributes = Text(raw);
}

void ProtectionSetting::read_rest(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
}

stdx::ErrorOr<void> ProtectionSetting::write_as(TextSink& sink, Kind self) const
{
    write_start(sink, kind_xml_name(self));
    sink.append(raw_attributes.view());
    return write_children_and_close(sink, self, children);
}

}
