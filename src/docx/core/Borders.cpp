#include "docx/core/Borders.h"

#include "docx/core/RecordShapes.h"

#include <cassert>

namespace quarvel::docx {

std::optional<uint32_t> BorderSide::width() const
{
    if (!sz.present())
        return std::nullopt;
    return sz.value_or(EighthPointMeasure {}).value;
}

BorderSide const* as_border_side(Element const& element)
{
    return shared_part<RecordShape::BorderSide, BorderSide>(element);
}

BorderSide* as_border_side(Element& element)
{
    return const_cast<BorderSide*>(as_border_side(static_cast<Element const&>(element)));
}

Element make_border_side(Kind kind, BorderSide side)
{
    if (auto made = make_with_shared_part<RecordShape::BorderSide>(kind, std::move(side)))
        return std::move(*made);
    assert(false && "not a border side kind");
    return Element::make<TblBordersTop>();
}

}
