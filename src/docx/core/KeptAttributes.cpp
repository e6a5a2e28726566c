#include "docx/core/KeptAttributes.h"

#include "docx/core/ElementReader.h"
#include "docx/core/TextSink.h"
#include "xml/AttributeIterator.h"
#include "xml/Escape.h"

namespace quarvel::docx {

KeptAttributes KeptAttributes::read_all(StartTag const& tag, ElementReader& reader)
{
    KeptAttributes kept;
    if (tag.raw_attributes.empty())
        return kept;
    kept.m_text.reserve(tag.raw_attributes.size() + 8);
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) { kept.append(attribute.name, attribute.value); });
    return kept;
}

void KeptAttributes::append(std::string_view name, std::string_view stored_value)
{
    m_text.push_back(' ');
    m_text.append(name);
    m_text.append("=\"");
    xml::append_attribute_value(m_text, stored_value);
    m_text.push_back('"');
}

// Where one attribute stands in the text: from its blank to the end of its closing quote.
struct AttributeSpan {
    size_t begin { 0 };
    size_t end { 0 };
    std::string_view value;
};

static std::optional<AttributeSpan> find_span(std::string_view text, std::string_view name)
{
    xml::AttributeIterator it(text);
    xml::RawAttribute attribute;
    while (it.next(attribute)) {
        if (attribute.name != name)
            continue;
        // The text is ours: one blank before each name and the value right after its quote.
        size_t begin = static_cast<size_t>(attribute.name.data() - text.data()) - 1;
        size_t end = static_cast<size_t>(attribute.value.data() - text.data()) + attribute.value.size() + 1;
        return AttributeSpan { begin, end, attribute.value };
    }
    return std::nullopt;
}

std::optional<std::string_view> KeptAttributes::find(std::string_view name) const
{
    if (m_text.empty())
        return std::nullopt;
    auto span = find_span(m_text, name);
    if (!span)
        return std::nullopt;
    return span->value;
}

void KeptAttributes::set(std::string_view name, std::string_view stored_value)
{
    auto span = find_span(m_text, name);
    if (!span) {
        append(name, stored_value);
        return;
    }
    std::string replacement;
    replacement.reserve(name.size() + stored_value.size() + 4);
    replacement.push_back(' ');
    replacement.append(name);
    replacement.append("=\"");
    xml::append_attribute_value(replacement, stored_value);
    replacement.push_back('"');
    m_text.replace(span->begin, span->end - span->begin, replacement);
}

bool KeptAttributes::remove(std::string_view name)
{
    auto span = find_span(m_text, name);
    if (!span)
        return false;
    m_text.erase(span->begin, span->end - span->begin);
    return true;
}

Attributes KeptAttributes::list() const
{
    Attributes result;
    xml::AttributeIterator it(m_text);
    xml::RawAttribute attribute;
    while (it.next(attribute))
        result.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    return result;
}

void KeptAttributes::write(TextSink& sink) const
{
    sink.append(m_text);
}

}
