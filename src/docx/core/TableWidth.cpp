#include "docx/core/TableWidth.h"

#include "docx/core/RecordShapes.h"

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
    if (type.present())
        return type.value_or(ST_TblWidth::Auto);
    return w.kept_text().ends_with('%') ? ST_TblWidth::Pct : ST_TblWidth::Dxa;
}

TableWidth const* as_table_width(Element const& element)
{
    return shared_part<RecordShape::TableWidth, TableWidth>(element);
}

TableWidth* as_table_width(Element& element)
{
    return const_cast<TableWidth*>(as_table_width(static_cast<Element const&>(element)));
}

Element make_table_width(Kind kind, TableWidth width)
{
    if (auto made = make_with_shared_part<RecordShape::TableWidth>(kind, std::move(width)))
        return std::move(*made);
    assert(false && "not a table measure kind");
    return Element::make<TblW>();
}

}
