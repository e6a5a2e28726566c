#pragma once

#include "docx/core/GenericElement.h"
#include "docx/elements/table/BorderSide.h"
#include "docx/elements/table/ChildList.h"

namespace quarvel::docx {

// A set of border sides (w:tblBorders, w:tcBorders), held as read (attributes, text and
// children it does not model included) with its sides in the schema's order, and typed
// access to them.
struct BorderSet : GenericElement {
    // The side of a border side kind (TblBordersTop, InsideH, ...) in effect: the last one;
    // null when the set has none.
    BorderSide const* side(Kind) const;
    BorderSide* side(Kind);

    // Replaces the side of that kind, or adds it in its place in `order`.
    BorderSide& put_side(Kind, BorderSide, SchemaOrder const&);
    // Removes every side of that kind; whether there was one.
    bool remove_side(Kind);

protected:
    // Reads the set as a generic element does, then puts sides read out of order in order.
    void read_sides(StartTag const&, ElementReader&, Kind self, SchemaOrder const&);
};

}
