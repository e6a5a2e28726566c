/*
 * Gives typed access to the properties that a table and a row's exceptions share. Lookups return
 * the last child of a kind or null, setters go through put so that the schema order holds, and the
 * ensure methods add an empty set where none exists.
 */
#include "docx/elements/table/TableProperties.h"

#include "docx/elements/table/TblBorders.h"
#include "docx/elements/table/TblCellMar.h"

namespace quarvel::docx {

TblBorders const* TableProperties::tbl_borders() const
{
    return last_of<TblBorders>(children);
}

TblCellMar const* TableProperties::tbl_cell_mar() const
{
    return last_of<TblCellMar>(children);
}

void TableProperties::set_tbl_w(TableWidth width)
{
    put(Element::make<TblW>(TblW { std::move(width) }));
}

void TableProperties::set_tbl_ind(TableWidth width)
{
    put(Element::make<TblInd>(TblInd { std::move(width) }));
}

TblBorders& TableProperties::ensure_tbl_borders()
{
    return ensure_set<TblBorders>();
}

TblCellMar& TableProperties::ensure_tbl_cell_mar()
{
    return ensure_set<TblCellMar>();
}

}
