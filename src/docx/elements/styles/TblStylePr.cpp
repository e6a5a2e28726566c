/*
 * Looks w:type up as plain text, so a region word nobody knows comes back unchanged.
 */
#include "docx/elements/styles/TblStylePr.h"

namespace quarvel::docx {

std::optional<std::string_view> TblStylePr::region() const
{
    return attribute("w:type");
}

}
