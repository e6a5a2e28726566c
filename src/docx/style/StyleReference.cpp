/*
 * Gets the style id out of a reference element by trying the three reference kinds in turn. The
 * result is a view, not a copy of the id.
 */
#include "docx/style/StyleReference.h"

#include "docx/core/ShapeRecords.h"

namespace quarvel::docx {

std::string_view style_id_of(Typed<Text> const& val)
{
    return val.text();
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
