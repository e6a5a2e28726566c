#pragma once

#include "docx/elements/table/BorderSet.h"

namespace quarvel::docx {

// A table's borders (w:tblBorders): top, left, start, bottom, right, end, insideH, insideV.
struct TblBorders final : BorderSet {
    // The schema's order of the sides.
    static SchemaOrder const order;

    BorderSide& set_side(Kind kind, BorderSide value) { return put_side(kind, std::move(value), order); }
    void read(StartTag const& tag, ElementReader& reader, Kind self) { read_sides(tag, reader, self, order); }
};

}
