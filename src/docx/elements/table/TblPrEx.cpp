/*
 * Fixes the sequence of a row's property exceptions, which the TblPrEx constructor hands to its
 * PropertyRecord base.
 */
#include "docx/elements/table/TblPrEx.h"

namespace quarvel::docx {

static constexpr std::string_view property_names[] = {
    "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook",
    "w:tblPrExChange",
};

constinit SchemaOrder const TblPrEx::order { property_names };

}
