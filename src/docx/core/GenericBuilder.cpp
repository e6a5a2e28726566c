#include "docx/core/GenericBuilder.h"

namespace quarvel::docx {

GenericBuilder::GenericBuilder(std::string_view name)
{
    m_record.name = std::string(name);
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
    if (m_record.children.empty() && m_record.texts.empty())
        m_record.leading_text.append(escaped);
    else
        m_record.texts.push_back(TextPiece { static_cast<uint32_t>(m_record.children.size()), TextPiece::Form::Text, std::string(escaped) });
    return *this;
}

Element GenericBuilder::build()
{
    return Element::make<GenericElement>(std::move(m_record));
}

}
