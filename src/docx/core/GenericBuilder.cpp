/*
 * Gathers a generic record call by call, then moves it into an Element. The order of calls is the
 * order of the content, and build() empties the record, so it comes last.
 */
#include "docx/core/GenericBuilder.h"

namespace quarvel::docx {

GenericBuilder::GenericBuilder(std::string_view name)
{
    m_record.name = Text(name);
}

GenericBuilder& GenericBuilder::attribute(std::string_view name, std::string_view value)
{
    m_record.add_attribute(name, value);
    return *this;
}

GenericBuilder& GenericBuilder::child(Element element)
{
    m_record.children.push_back(std::move(element));
    return *this;
}

GenericBuilder& GenericBuilder::text(std::string_view escaped)
{
    // text("a"), child(x), text("b") leaves a as leading text and b as a node after x.
    if (m_record.children.empty())
        m_record.text = Text(std::string(m_record.text.view()) + std::string(escaped));
    else
        m_record.children.push_back(GenericElement::text_node(escaped));
    return *this;
}

Element GenericBuilder::build()
{
    return Element::make<GenericElement>(std::move(m_record));
}

}
