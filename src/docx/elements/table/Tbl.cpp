/*
 * Builds new tables and supplies missing property containers for tables, rows and cells. The Tr
 * and Tc methods are defined here as well, where the headers of all the property types are
 * included.
 */
#include "docx/elements/table/Tbl.h"

#include "docx/elements/table/Tc.h"
#include "docx/elements/table/TcPr.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"
#include "docx/elements/table/Tr.h"
#include "docx/elements/table/TrPr.h"

namespace quarvel::docx {

Tbl Tbl::make(std::span<uint32_t const> column_widths)
{
    Tbl table;
    // Properties go in before the grid because push_back does no sorting.
    table.children.push_back(Element::make<TblPr>());
    table.children.push_back(Element::make<TblGrid>(TblGrid::make(column_widths)));
    return table;
}

TblPr& Tbl::ensure_tbl_pr()
{
    return ensure<TblPr>();
}

TblGrid& Tbl::ensure_tbl_grid()
{
    return ensure<TblGrid>();
}

TrPr& Tr::ensure_tr_pr()
{
    return ensure<TrPr>();
}

TblPrEx& Tr::ensure_tbl_pr_ex()
{
    return ensure<TblPrEx>();
}

TcPr& Tc::ensure_tc_pr()
{
    return ensure<TcPr>();
}

}
