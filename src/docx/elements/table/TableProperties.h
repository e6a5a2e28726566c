#pragma once

#include "docx/elements/table/PropertyList.h"
#include "docx/elements/table/TableWidths.h"

namespace quarvel::docx {

struct TblBorders;
struct TblCellMar;

// The table-level properties that a table's properties (w:tblPr) and a row's exceptions
// to them (w:tblPrEx) share.
struct TableProperties : PropertyList {
    TblW const* tbl_w() const { return last_of<TblW>(children); }
    TblInd const* tbl_ind() const { return last_of<TblInd>(children); }
    TblBorders const* tbl_borders() const;
    TblCellMar const* tbl_cell_mar() const;

    void set_tbl_w(TableWidth);
    void set_tbl_ind(TableWidth);
    // The borders (cell margins) in effect, added empty in their place when missing.
    TblBorders& ensure_tbl_borders();
    TblCellMar& ensure_tbl_cell_mar();

protected:
    using PropertyList::PropertyList;
};

}
