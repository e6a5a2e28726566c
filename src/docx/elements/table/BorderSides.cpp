/*
 * Maps between elements and the border side they hold. Both switches get their cases from one list
 * of kinds, so a kind added to that list is handled in both directions.
 */
#include "docx/elements/table/BorderSides.h"

#include <cassert>

namespace quarvel::docx {

BorderSide const* as_border_side(Element const& element)
{
    switch (element.kind()) {
#define QUARVEL_BORDER_SIDE(Record) \
    case Kind::Record:              \
        return element.as<Record>();
#include "docx/elements/table/BorderSideKinds.def"
#undef QUARVEL_BORDER_SIDE
    default:
        return nullptr;
    }
}

BorderSide* as_border_side(Element& element)
{
    // The element passed in is not const, so casting const away from the result is sound.
    return const_cast<BorderSide*>(as_border_side(static_cast<Element const&>(element)));
}

Element make_border_side(Kind kind, BorderSide side)
{
    switch (kind) {
#define QUARVEL_BORDER_SIDE(Record) \
    case Kind::Record:              \
        return Element::make<Record>(Record { std::move(side) });
#include "docx/elements/table/BorderSideKinds.def"
#undef QUARVEL_BORDER_SIDE
    default:
        break;
    }
    assert(false && "not a border side kind");
    // Reached with asserts disabled when kind is not a border side kind. The side is still intact,
    // since every case that moves from it also returns.
    return Element::make<TblBordersTop>(TblBordersTop { std::move(side) });
}

}
