#include "docx/core/GenericElement.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "xml/AttributeIterator.h"

namespace quarvel::docx {

std::string GenericElement::text() const
{
    std::string result = leading_text;
    for (auto const& piece : texts) {
        if (piece.form == TextPiece::Form::Text)
            result += piece.raw;
    }
    return result;
}

void GenericElement::set_text(std::string escaped)
{
    texts.clear();
    leading_text = std::move(escaped);
}

Attributes GenericElement::attributes() const
{
    Attributes result;
    xml::AttributeIterator it(raw_attributes);
    xml::RawAttribute attribute;
    while (it.next(attribute))
        result.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    return result;
}

std::optional<std::string_view> GenericElement::attribute(std::string_view wanted) const
{
    xml::AttributeIterator it(raw_attributes);
    xml::RawAttribute attribute;
    while (it.next(attribute)) {
        if (attribute.name == wanted)
            return attribute.value;
    }
    return std::nullopt;
}

void GenericElement::set_attributes(Attributes const& attributes)
{
    raw_attributes.clear();
    for (auto const& attribute : attributes)
        add_attribute(attribute.name, attribute.value);
}

void GenericElement::add_attribute(std::string_view name, std::string_view value)
{
    TextSink sink;
    write_attribute(sink, name, value);
    raw_attributes += sink.buffer();
}

GenericElement GenericElement::read_attributes(StartTag const& tag, ElementReader& reader)
{
    GenericElement element;
    element.read_start_tag(tag, reader);
    return element;
}

void GenericElement::read_start_tag(StartTag const& tag, ElementReader& reader)
{
    GenericElement& element = *this;
    element.name.assign(tag.name);
    // Walk the attributes once for their checks; keep them as written.
    if (!tag.raw_attributes.empty())
        reader.for_each_attribute(tag, [](xml::RawAttribute const&) {});
    std::string_view raw = tag.raw_attributes;
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    element.raw_attributes.assign(raw);
}

void GenericElement::read(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_content(
        tag, tag.name,
        [&](StartTag const& child) {
            if (auto element = reader.read_child(child, self)) {
                if (children.empty())
                    children.reserve(4);
                children.push_back(std::move(*element));
            }
        },
        [&](xml::Event const& event) {
            auto form = event.kind == xml::EventKind::Text ? TextPiece::Form::Text : TextPiece::Form::Markup;
            if (form == TextPiece::Form::Text && children.empty() && texts.empty()) {
                leading_text.append(event.data);
                return;
            }
            texts.push_back(TextPiece { static_cast<uint32_t>(children.size()), form, std::string(event.data) });
        });
}

stdx::ErrorOr<void> GenericElement::write(TextSink& sink, Kind self) const
{
    write_start(sink, name);
    sink.append(raw_attributes);
    if (!holds_content()) {
        if (kind_always_has_end_tag(self)) {
            sink.append('>');
            write_end(sink, name);
        } else {
            write_empty_close(sink);
        }
        return sink.status();
    }
    sink.append('>');
    sink.append(leading_text);
    size_t next_text = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        for (; next_text < texts.size() && texts[next_text].before_child <= i; ++next_text)
            sink.append(texts[next_text].raw);
        if (auto result = children[i].write(sink); result.is_error())
            return result;
    }
    for (; next_text < texts.size(); ++next_text)
        sink.append(texts[next_text].raw);
    write_end(sink, name);
    return sink.status();
}

}
