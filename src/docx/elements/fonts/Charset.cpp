#include "docx/elements/fonts/Charset.h"

#include "docx/core/SimpleTypes.h"

namespace quarvel::docx {

std::optional<uint8_t> Charset::val() const
{
    auto text = attribute("w:val");
    if (!text)
        return std::nullopt;
    auto value = UcharHexNumber::from_str(*text);
    if (value.is_error())
        return std::nullopt;
    return value.value();
}

}
