#pragma once

// The border side kinds: one record shape under eight names, read wherever a border set
// (w:tblBorders, w:tcBorders, w:pBdr, w:pgBorders) holds them.

#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/elements/table/BorderSide.h"
#include "docx/elements/table/ValueRecord.h"

namespace quarvel::docx {

#define QUARVEL_BORDER_SIDE(Record) QUARVEL_VALUE_RECORD(Record, BorderSide)
#include "docx/elements/table/BorderSideKinds.def"
#undef QUARVEL_BORDER_SIDE

// The side an element holds when it is of a border side kind; else null.
BorderSide const* as_border_side(Element const&);
BorderSide* as_border_side(Element&);

// An element of border side kind `kind` holding `side`; `kind` must be a border side kind.
Element make_border_side(Kind kind, BorderSide side);

}
