#include "docx/elements/styles/TblStylePr.h"

namespace quarvel::docx {

std::optional<std::string_view> TblStylePr::region() const
{
    for (auto const& attribute : attributes) {
        if (attribute.name == "w:type")
            return attribute.value;
    }
    return std::nullopt;
}

}
