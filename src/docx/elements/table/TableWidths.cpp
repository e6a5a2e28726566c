/*
 * Maps between elements and the table measure they hold, with one switch case per kind generated
 * from TableWidthKinds.def. The header declares the records from the same list, so a kind added
 * there gains its type and its cases together.
 */
#include "docx/elements/table/TableWidths.h"

#include <cassert>

namespace quarvel::docx {

TableWidth const* as_table_width(Element const& element)
{
    switch (element.kind()) {
#define QUARVEL_TABLE_WIDTH(Record) \
    case Kind::Record:              \
        return element.as<Record>();
#include "docx/elements/table/TableWidthKinds.def"
#undef QUARVEL_TABLE_WIDTH
    default:
        return nullptr;
    }
}

TableWidth* as_table_width(Element& element)
{
    // Casting const away is allowed because the caller's element is not const.
    return const_cast<TableWidth*>(as_table_width(static_cast<Element const&>(element)));
}

Element make_table_width(Kind kind, TableWidth width)
{
    switch (kind) {
#define QUARVEL_TABLE_WIDTH(Record) \
    case Kind::Record:              \
        return Element::make<Record>(Record { std::move(width) });
#include "docx/elements/table/TableWidthKinds.def"
#undef QUARVEL_TABLE_WIDTH
    default:
        break;
    }
    assert(false && "not a table measure kind");
    // With asserts compiled out, a kind outside the list yields a TblW holding the width.
    return Element::make<TblW>(TblW { std::move(width) });
}

}
