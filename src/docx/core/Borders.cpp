#include "docx/core/Borders.h"

#include "docx/core/ShapeRecords.h"

#include <cassert>

namespace quarvel::docx {

std::optional<uint32_t> BorderSide::width() const
{
    if (!sz.present())
        return std::nullopt;
    return sz.value_or(EighthPointMeasure {}).value;
}

#define QUARVEL_SHAPE_Own(Record)
#define QUARVEL_SHAPE_Kept(Record)
#define QUARVEL_SHAPE_Attributes(Record)
#define QUARVEL_SHAPE_Value(Record)
#define QUARVEL_SHAPE_Id(Record)
#define QUARVEL_SHAPE_PlainText(Record)
#define QUARVEL_SHAPE_TableWidth(Record)
#define QUARVEL_SHAPE_Borders(Record)
#define QUARVEL_SHAPE_Margins(Record)

BorderSide const* as_border_side(Element const& element)
{
    switch (element.kind()) {
#define QUARVEL_SHAPE_BorderSide(Record) \
    case Kind::Record:                   \
        return element.as<Record>();
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) QUARVEL_SHAPE_##shape(Record)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_BorderSide
    default:
        return nullptr;
    }
}

BorderSide* as_border_side(Element& element)
{
    return const_cast<BorderSide*>(as_border_side(static_cast<Element const&>(element)));
}

Element make_border_side(Kind kind, BorderSide side)
{
    switch (kind) {
#define QUARVEL_SHAPE_BorderSide(Record)                   \
    case Kind::Record: {                                   \
        Record record;                                     \
        static_cast<BorderSide&>(record) = std::move(side); \
        return Element::make<Record>(std::move(record));    \
    }
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) QUARVEL_SHAPE_##shape(Record)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_BorderSide
    default:
        break;
    }
    assert(false && "not a border side kind");
    return make_border_side(Kind::TblBordersTop, std::move(side));
}

}
