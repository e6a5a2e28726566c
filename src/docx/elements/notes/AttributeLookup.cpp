#include "docx/elements/notes/AttributeLookup.h"

#include "docx/core/SimpleTypes.h"
#include "xml/Escape.h"

namespace quarvel::docx {

std::optional<int64_t> decimal_attribute(Attributes const& attributes, std::string_view name)
{
    auto text = find_attribute(attributes, name);
    if (!text)
        return std::nullopt;
    auto number = DecimalNumber::from_str(*text);
    if (number.is_error())
        return std::nullopt;
    return *number;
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
