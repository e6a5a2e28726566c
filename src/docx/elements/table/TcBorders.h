#pragma once

#include "docx/elements/table/BorderSet.h"

namespace quarvel::docx {

// A cell's borders (w:tcBorders): the table's sides and the diagonals tl2br and tr2bl,
// which are kept as read.
struct TcBorders final : BorderSet {
    // The schema's order of the sides.
    static SchemaOrder const order;

    BorderSide& set_side(Kind kind, BorderSide value) { return put_side(kind, std::move(value), order); }
    void read(StartTag const& tag, ElementReader& reader, Kind self) { read_sides(tag, reader, self, order); }
};

}
