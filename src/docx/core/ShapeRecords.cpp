#include "docx/core/ShapeRecords.h"

#include "docx/core/ElementOps.h"

namespace quarvel::docx {

// The element table entries of the kinds of a shared shape.
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) QUARVEL_SHAPE_OPS_##shape(Record)
#define QUARVEL_SHAPE_OPS_Own(Record)
#define QUARVEL_SHAPE_OPS_Kept(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_Attributes(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_Value(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_PlainText(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_Id(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_BorderSide(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_Borders(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_TableWidth(Record) QUARVEL_KIND_OPS(Record)
#define QUARVEL_SHAPE_OPS_Margins(Record) QUARVEL_KIND_OPS(Record)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_OPS_Own
#undef QUARVEL_SHAPE_OPS_Kept
#undef QUARVEL_SHAPE_OPS_Attributes
#undef QUARVEL_SHAPE_OPS_Value
#undef QUARVEL_SHAPE_OPS_PlainText
#undef QUARVEL_SHAPE_OPS_Id
#undef QUARVEL_SHAPE_OPS_BorderSide
#undef QUARVEL_SHAPE_OPS_Borders
#undef QUARVEL_SHAPE_OPS_TableWidth
#undef QUARVEL_SHAPE_OPS_Margins

}
