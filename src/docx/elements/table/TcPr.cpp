#include "docx/elements/table/TcPr.h"

#include "docx/elements/table/TcBorders.h"
#include "docx/elements/table/TcMar.h"

namespace quarvel::docx {

static constexpr std::string_view property_names[] = {
    "w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd", "w:noWrap", "w:tcMar",
    "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark", "w:headers", "w:cellIns w:cellDel w:cellMerge", "w:tcPrChange",
};

constinit SchemaOrder const TcPr::order { property_names };

TcBorders const* TcPr::tc_borders() const
{
    return last_of<TcBorders>(children);
}

TcMar const* TcPr::tc_mar() const
{
    return last_of<TcMar>(children);
}

// A merge mark's w:val: "restart" starts a run; anything else, or none, continues one.
static CellMerge merge_of(Element const* mark)
{
    if (!mark)
        return CellMerge::None;
    auto const* generic = mark->generic();
    if (generic && generic->attribute("w:val") == "restart")
        return CellMerge::Restart;
    return CellMerge::Continue;
}

CellMerge TcPr::v_merge() const
{
    return merge_of(find("w:vMerge"));
}

CellMerge TcPr::h_merge() const
{
    return merge_of(find("w:hMerge"));
}

void TcPr::set_tc_w(TableWidth width)
{
    put(Element::make<TcW>(TcW { std::move(width) }));
}

void TcPr::set_grid_span(int64_t columns)
{
    put(Element::make<GridSpan>(GridSpan::make(columns)));
}

void TcPr::set_v_align(ST_VerticalJc value)
{
    put(Element::make<VAlign>(VAlign::make(value)));
}

TcBorders& TcPr::ensure_tc_borders()
{
    return ensure_set<TcBorders>();
}

TcMar& TcPr::ensure_tc_mar()
{
    return ensure_set<TcMar>();
}

}
