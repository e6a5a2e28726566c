#pragma once

#include "docx/elements/table/BorderSet.h"

namespace quarvel::docx {

// A section's page borders (w:pgBorders): its w:top, w:left, w:bottom and w:right children are
// border sides, read with every attribute kept; the attributes of the set (w:offsetFrom,
// w:display, w:zOrder), text and other children are held as read, sides in the order read.
struct PgBorders final : BorderSet {
    // The schema's order of the sides, where a side set by an edit goes.
    static SchemaOrder const order;

    BorderSide& set_side(Kind kind, BorderSide value) { return put_side(kind, std::move(value), order); }
};

}
