#pragma once

#include "docx/elements/table/TableProperties.h"
#include "docx/elements/table/TblStyle.h"

namespace quarvel::docx {

// A table's properties (w:tblPr); what the model does not type (w:jc, w:shd, w:tblLook,
// ...) is kept as read. Typed: the style, width, indentation, borders and cell margins.
struct TblPr final : PropertyRecord<TblPr, TableProperties> {
    // The schema's order of the properties.
    static SchemaOrder const order;

    TblPr()
        : PropertyRecord(order)
    {
    }

    TblStyle const* tbl_style() const { return last_of<TblStyle>(children); }
    // `escaped_id` in the escaped form of a file.
    void set_tbl_style(std::string escaped_id);
};

}
