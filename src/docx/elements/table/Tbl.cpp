#include "docx/elements/table/Tbl.h"

#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TblPr.h"

namespace quarvel::docx {

// The properties, then the rows; range marks and the like stay where they stand.
static constexpr std::string_view child_names[] = { "w:tblPr", "w:tblGrid", "w:tr w:sdt w:customXml" };

constinit SchemaOrder const Tbl::order { child_names };

Tbl Tbl::make(std::span<uint32_t const> column_widths)
{
    Tbl table;
    table.children.push_back(Element::make<TblPr>());
    table.children.push_back(Element::make<TblGrid>(TblGrid::make(column_widths)));
    return table;
}

TblPr const* Tbl::tbl_pr() const
{
    return last_of<TblPr>(children);
}

TblPr* Tbl::tbl_pr()
{
    return last_of<TblPr>(children);
}

TblGrid const* Tbl::tbl_grid() const
{
    return last_of<TblGrid>(children);
}

TblGrid* Tbl::tbl_grid()
{
    return last_of<TblGrid>(children);
}

TblPr& Tbl::ensure_tbl_pr()
{
    return ensure<TblPr>(order);
}

TblGrid& Tbl::ensure_tbl_grid()
{
    return ensure<TblGrid>(order);
}

}
