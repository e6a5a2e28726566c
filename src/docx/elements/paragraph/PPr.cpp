/*
 * Expands the one list in ParagraphProperties.def twice, into the property accessors and into the
 * order table, so a property is added in one place.
 */
#include "docx/elements/paragraph/PPr.h"

#include "docx/core/Records.h"

namespace quarvel::docx {

#define QUARVEL_PROPERTY(Record, field) QUARVEL_DEFINE_PROPERTY_ACCESS(PPr, Record, field)
// Entries that are only a name get no accessor, yet they take their place in the order table
// below.
#define QUARVEL_PROPERTY_NAME(xml_name)
#include "docx/elements/paragraph/ParagraphProperties.def"
#undef QUARVEL_PROPERTY
#undef QUARVEL_PROPERTY_NAME

PropertyOrder const& PPr::order()
{
    static constexpr PropertyOrder::Entry entries[] = {
#define QUARVEL_PROPERTY QUARVEL_PROPERTY_ORDER_TYPED
#define QUARVEL_PROPERTY_NAME QUARVEL_PROPERTY_ORDER_NAME
#include "docx/elements/paragraph/ParagraphProperties.def"
#undef QUARVEL_PROPERTY
#undef QUARVEL_PROPERTY_NAME
    };
    static PropertyOrder const order(entries);
    return order;
}

QUARVEL_DEFINE_PROPERTY_CONTAINER(PPr, "w:pPr")

}
