#pragma once

#include "docx/core/GenericElement.h"
#include "docx/elements/table/ChildList.h"
#include "docx/elements/table/TableWidth.h"

namespace quarvel::docx {

// A set of cell margins (w:tblCellMar, w:tcMar): top, left, start, bottom, right and end,
// held as read (attributes, text and children it does not model included) with its sides in
// the schema's order, and typed access to them. Left and start (right and end) are separate
// sides.
struct CellMargins : GenericElement {
    // The schema's order of the sides.
    static SchemaOrder const order;

    // The side of a margin side kind (TblCellMarTop ... TblCellMarStart) in effect: the last
    // one; null when the set has none.
    TableWidth const* side(Kind) const;
    TableWidth* side(Kind);

    // Replaces the side of that kind, or adds it in its place.
    TableWidth& set_side(Kind, TableWidth);
    // Removes every side of that kind; whether there was one.
    bool remove_side(Kind);

    // Reads the set as a generic element does, then puts sides read out of order in order.
    void read(StartTag const&, ElementReader&, Kind self);
};

}
