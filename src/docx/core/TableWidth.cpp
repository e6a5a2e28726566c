/*
 * Sets and reads a table measure, and moves it in and out of the generic Element. The element
 * conversions get their switch cases by including the kind list with macros that yield code only
 * for the TableWidth shape, so a kind listed with that shape is handled in both directions.
 */
#include "docx/core/TableWidth.h"

#include "docx/core/ShapeRecords.h"

#include <cassert>
#include <cmath>

namespace quarvel::docx {

TableWidth TableWidth::make(float value, ST_TblWidth unit)
{
    TableWidth width;
    width.set(value, unit);
    return width;
}

void TableWidth::set(float value, ST_TblWidth unit)
{
    // Never a width no program reads back ("nan", "inf").
    w.set(MeasurementOrPercent { std::isfinite(value) ? value : 0.0f });
    type.set(unit);
}

ST_TblWidth TableWidth::unit() const
{
    // A `w:type` that is present wins even when its word is not recognised; the text of `w:w` is
    // consulted only when the type is absent.
    if (type.present())
        return type.value_or(ST_TblWidth::Auto);
    return w.kept_text().ends_with('%') ? ST_TblWidth::Pct : ST_TblWidth::Dxa;
}

// The other shapes expand to nothing in both switches below. A new shape in the kind list needs an
// empty macro here too, or its entries will not compile.
#define QUARVEL_SHAPE_Own(Record)
#define QUARVEL_SHAPE_Kept(Record)
#define QUARVEL_SHAPE_Attributes(Record)
#define QUARVEL_SHAPE_Value(Record)
#define QUARVEL_SHAPE_Id(Record)
#define QUARVEL_SHAPE_PlainText(Record)
#define QUARVEL_SHAPE_BorderSide(Record)
#define QUARVEL_SHAPE_Borders(Record)
#define QUARVEL_SHAPE_Margins(Record)

TableWidth const* as_table_width(Element const& element)
{
    switch (element.kind()) {
#define QUARVEL_SHAPE_TableWidth(Record) \
    case Kind::Record:                   \
        return element.as<Record>();
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) QUARVEL_SHAPE_##shape(Record)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_TableWidth
    default:
        return nullptr;
    }
}

TableWidth* as_table_width(Element& element)
{
    return const_cast<TableWidth*>(as_table_width(static_cast<Element const&>(element)));
}

Element make_table_width(Kind kind, TableWidth width)
{
    switch (kind) {
#define QUARVEL_SHAPE_TableWidth(Record)                    \
    case Kind::Record: {                                    \
        Record record;                                      \
        static_cast<TableWidth&>(record) = std::move(width); \
        return Element::make<Record>(std::move(record));     \
    }
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value) QUARVEL_SHAPE_##shape(Record)
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
#undef QUARVEL_SHAPE_TableWidth
    default:
        break;
    }
    // With asserts disabled the width is still intact here, since no case has moved it, and it
    // goes into a TblW element. TblW must itself have a case above, or this call would recur
    // without end.
    assert(false && "not a table measure kind");
    return make_table_width(Kind::TblW, std::move(width));
}

}
