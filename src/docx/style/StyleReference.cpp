#include "docx/style/StyleReference.h"

#include "docx/core/Records.h"

namespace quarvel::docx {

std::string_view style_id_of(ValAttribute<std::string> const& val)
{
    return val.raw_val ? std::string_view(*val.raw_val) : std::string_view();
}

std::optional<std::string_view> style_reference(Element const& element)
{
    if (auto const* reference = element.as<PStyle>())
        return style_id_of(reference->val);
    if (auto const* reference = element.as<RStyle>())
        return style_id_of(reference->val);
    if (auto const* reference = element.as<TblStyle>())
        return style_id_of(reference->val);
    return std::nullopt;
}

}
