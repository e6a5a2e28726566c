#include "docx/elements/wp/WpInline.h"

#include "docx/elements/wp/WpExtent.h"

#include <array>

namespace quarvel::docx {

ChildSequence WpInline::sequence()
{
    static constexpr std::array<std::string_view, 5> order {
        "wp:extent",
        "wp:effectExtent",
        "wp:docPr",
        "wp:cNvGraphicFramePr",
        "a:graphic",
    };
    return order;
}

WpInline WpInline::make(uint64_t cx, uint64_t cy, Element graphic)
{
    WpInline frame;
    frame.children.push_back(Element::make<WpExtent>(WpExtent::make(cx, cy)));
    frame.children.push_back(std::move(graphic));
    return frame;
}

}
