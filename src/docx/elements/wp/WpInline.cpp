/*
 * Builds an inline frame with its extent ahead of the graphic, which is moved in rather than
 * copied.
 */
#include "docx/elements/wp/WpInline.h"

#include "docx/elements/wp/WpExtent.h"

#include <array>

namespace quarvel::docx {

WpInline WpInline::make(uint64_t cx, uint64_t cy, Element graphic)
{
    WpInline frame;
    frame.children.push_back(Element::make<WpExtent>(WpExtent::make(cx, cy)));
    frame.children.push_back(std::move(graphic));
    return frame;
}

}
