/*
 * Keeps the size as attribute text, which the getters parse on each call and the setter writes as
 * plain decimal digits.
 */
#include "docx/elements/wp/WpExtent.h"

#include "docx/elements/wp/DrawingValues.h"

#include <string>

namespace quarvel::docx {

WpExtent WpExtent::make(uint64_t cx, uint64_t cy)
{
    WpExtent extent;
    extent.set_size(cx, cy);
    return extent;
}

uint64_t WpExtent::cx() const
{
    // Sizes take no unit or minus sign, so "12pt" gives 0.
    return size_attribute(*this, "cx");
}

uint64_t WpExtent::cy() const
{
    return size_attribute(*this, "cy");
}

void WpExtent::set_size(uint64_t cx, uint64_t cy)
{
    set_attribute(attributes, "cx", std::to_string(cx));
    set_attribute(attributes, "cy", std::to_string(cy));
}

}
