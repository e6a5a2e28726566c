#include "docx/elements/sdt/SdtPr.h"

#include "docx/core/GenericElement.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/section/SectPr.h"

namespace quarvel::docx {

RPr const* SdtPr::r_pr() const
{
    return last<RPr>();
}

SectPr const* SdtPr::sect_pr() const
{
    return last<SectPr>();
}

std::optional<std::string_view> SdtPr::child_val(std::string_view name) const
{
    for (size_t i = children.size(); i-- > 0;) {
        if (element_name(children[i]) != name)
            continue;
        if (auto const* generic = children[i].as<GenericElement>())
            return generic->attribute("w:val");
        return std::nullopt;
    }
    return std::nullopt;
}

}
