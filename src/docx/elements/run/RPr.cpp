/*
 * Expands the list in RunProperties.def twice, first into the property access functions of RPr and
 * then into the table behind its child order.
 */
#include "docx/elements/run/RPr.h"

#include "docx/core/Records.h"

namespace quarvel::docx {

#define QUARVEL_PROPERTY(Record, field) QUARVEL_DEFINE_PROPERTY_ACCESS(RPr, Record, field)
// These rows give no accessor, so they expand to nothing here; the order table below takes them
// up.
#define QUARVEL_PROPERTY_NAME(xml_name)
#define QUARVEL_PROPERTY_KIND(Record)
#include "docx/elements/run/RunProperties.def"
#undef QUARVEL_PROPERTY
#undef QUARVEL_PROPERTY_NAME
#undef QUARVEL_PROPERTY_KIND

PropertyOrder const& RPr::order()
{
    static constexpr PropertyOrder::Entry entries[] = {
#define QUARVEL_PROPERTY QUARVEL_PROPERTY_ORDER_TYPED
#define QUARVEL_PROPERTY_NAME QUARVEL_PROPERTY_ORDER_NAME
#define QUARVEL_PROPERTY_KIND QUARVEL_PROPERTY_ORDER_KIND
#include "docx/elements/run/RunProperties.def"
#undef QUARVEL_PROPERTY
#undef QUARVEL_PROPERTY_NAME
#undef QUARVEL_PROPERTY_KIND
    };
    // Built on the first call and shared by later ones.
    static PropertyOrder const order(entries);
    return order;
}

QUARVEL_DEFINE_PROPERTY_CONTAINER(RPr, "w:rPr")

}
