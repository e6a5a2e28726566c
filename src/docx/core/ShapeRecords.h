#pragma once

// The records of every kind of a shared shape (ElementKinds.def): kept whole, attributes
// only, one value, a border side or a set of them, a table measure or a set of cell margins.

#include "docx/core/Borders.h"
#include "docx/core/Measures.h"
#include "docx/core/PlainText.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/TableWidth.h"
#include "docx/core/TypedRecord.h"
#include "docx/core/WordTypes.h"

namespace quarvel::docx {

#define QUARVEL_SHAPE_Own(Record, Value)
#define QUARVEL_SHAPE_Kept(Record, Value) \
    struct Record final : TypedContainer<Record> { };
#define QUARVEL_SHAPE_Attributes(Record, Value) \
    struct Record final : TypedLeaf<Record> { };
#define QUARVEL_SHAPE_Value(Record, Value) \
    struct Record final : ValueLeaf<Record, Value> { };
#define QUARVEL_SHAPE_PlainText(Record, Value) \
    struct Record final : PlainTextKind<Record> { };
#define QUARVEL_SHAPE_Id(Record, Value) \
    struct Record final : IdLeaf<Record> { };
#define QUARVEL_SHAPE_BorderSide(Record, Value) \
    struct Record final : BorderSideRecord<Record> { };
#define QUARVEL_SHAPE_Borders(Record, Value) \
    struct Record final : BorderSet<Record> { };
#define QUARVEL_SHAPE_TableWidth(Record, Value) \
    struct Record final : TableWidthRecord<Record> { };
#define QUARVEL_SHAPE_Margins(Record, Value) \
    struct Record final : CellMargins<Record> { };
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) QUARVEL_SHAPE_##shape(Record, Value)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_Own
#undef QUARVEL_SHAPE_Kept
#undef QUARVEL_SHAPE_Attributes
#undef QUARVEL_SHAPE_Value
#undef QUARVEL_SHAPE_Id
#undef QUARVEL_SHAPE_PlainText
#undef QUARVEL_SHAPE_BorderSide
#undef QUARVEL_SHAPE_Borders
#undef QUARVEL_SHAPE_TableWidth
#undef QUARVEL_SHAPE_Margins

}
