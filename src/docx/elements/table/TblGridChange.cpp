/*
 * Looks up the earlier grid, out of line because the header only forward-declares TblGrid.
 */
#include "docx/elements/table/TblGridChange.h"

#include "docx/elements/table/ChildList.h"
#include "docx/elements/table/TblGrid.h"

namespace quarvel::docx {

TblGrid const* TblGridChange::grid() const
{
    return last_of<TblGrid>(children);
}

}
