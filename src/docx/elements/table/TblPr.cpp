/*
 * Defines the order that places a table's properties, and sets the table style through put, so
 * that a newly added style lands ahead of the other listed properties.
 */
#include "docx/elements/table/TblPr.h"

namespace quarvel::docx {

static constexpr std::string_view property_names[] = {
    "w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize", "w:tblStyleColBandSize",
    "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar",
    "w:tblLook", "w:tblCaption", "w:tblDescription", "w:tblPrChange",
};

constinit SchemaOrder const TblPr::order { property_names };

// No escaping is done here, so the id must arrive escaped.
void TblPr::set_tbl_style(std::string escaped_id)
{
    put(Element::make<TblStyle>(TblStyle::make(std::move(escaped_id))));
}

}
