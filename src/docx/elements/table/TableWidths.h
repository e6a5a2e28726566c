#pragma once

// The table measure kinds: the table width and indentation, the cell width and the six
// cell margin sides, one record shape under nine names.

#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/elements/table/TableWidth.h"
#include "docx/elements/table/ValueRecord.h"

namespace quarvel::docx {

#define QUARVEL_TABLE_WIDTH(Record) QUARVEL_VALUE_RECORD(Record, TableWidth)
#include "docx/elements/table/TableWidthKinds.def"
#undef QUARVEL_TABLE_WIDTH

// The measure an element holds when it is of a table measure kind; else null.
TableWidth const* as_table_width(Element const&);
TableWidth* as_table_width(Element&);

// An element of table measure kind `kind` holding `width`; `kind` must be such a kind.
Element make_table_width(Kind kind, TableWidth width);

}
