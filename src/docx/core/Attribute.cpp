#include "docx/core/Attribute.h"

#include "xml/Escape.h"

namespace quarvel::docx {

std::optional<std::string_view> find_attribute(Attributes const& attributes, std::string_view name)
{
    for (auto const& attribute : attributes) {
        if (attribute.name == name)
            return std::string_view(attribute.value);
    }
    return std::nullopt;
}

void set_attribute(Attributes& attributes, std::string_view name, std::string_view stored_value)
{
    for (auto& attribute : attributes) {
        if (attribute.name == name) {
            attribute.value.assign(stored_value);
            return;
        }
    }
    attributes.push_back(Attribute { std::string(name), std::string(stored_value) });
}

std::string escaped_attribute_value(std::string_view plain)
{
    std::string text;
    xml::append_escaped_text(text, plain);
    std::string stored;
    xml::append_attribute_value(stored, text);
    return stored;
}

}
