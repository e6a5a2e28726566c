/*
 * Parses a side from its attribute each time it is asked for, so negative values and measures such
 * as "12pt" come out as signed EMU.
 */
#include "docx/elements/wp/WpEffectExtent.h"

#include "docx/elements/wp/DrawingValues.h"

namespace quarvel::docx {

int64_t WpEffectExtent::left() const
{
    return coordinate_attribute(*this, "l");
}

int64_t WpEffectExtent::top() const
{
    return coordinate_attribute(*this, "t");
}

int64_t WpEffectExtent::right() const
{
    return coordinate_attribute(*this, "r");
}

int64_t WpEffectExtent::bottom() const
{
    return coordinate_attribute(*this, "b");
}

}
