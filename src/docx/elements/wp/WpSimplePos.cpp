/*
 * Parses each coordinate from its attribute on every call, converting measures to EMU.
 */
#include "docx/elements/wp/WpSimplePos.h"

#include "docx/elements/wp/DrawingValues.h"

namespace quarvel::docx {

int64_t WpSimplePos::x() const
{
    return coordinate_attribute(*this, "x");
}

int64_t WpSimplePos::y() const
{
    return coordinate_attribute(*this, "y");
}

}
