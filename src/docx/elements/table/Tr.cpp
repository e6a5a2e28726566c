/*
 * Orders a row's children and finds or adds its two property records among them.
 */
#include "docx/elements/table/Tr.h"

#include "docx/elements/table/TblPrEx.h"
#include "docx/elements/table/TrPr.h"

namespace quarvel::docx {

// The property exceptions, the properties, then the cells.
static constexpr std::string_view child_names[] = { "w:tblPrEx", "w:trPr", "w:tc w:sdt w:customXml" };

// Cells and their wrappers share the last slot, so their own sequence is left free.
constinit SchemaOrder const Tr::order { child_names };

Tr Tr::make()
{
    Tr row;
    return row;
}

TrPr const* Tr::tr_pr() const
{
    return last_of<TrPr>(children);
}

TrPr* Tr::tr_pr()
{
    return last_of<TrPr>(children);
}

TblPrEx const* Tr::tbl_pr_ex() const
{
    return last_of<TblPrEx>(children);
}

TblPrEx* Tr::tbl_pr_ex()
{
    return last_of<TblPrEx>(children);
}

TrPr& Tr::ensure_tr_pr()
{
    // Passing the order puts a new w:trPr behind any w:tblPrEx and ahead of the cells.
    return ensure<TrPr>(order);
}

TblPrEx& Tr::ensure_tbl_pr_ex()
{
    return ensure<TblPrEx>(order);
}

}
