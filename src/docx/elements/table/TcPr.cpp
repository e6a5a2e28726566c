#include "docx/elements/table/TcPr.h"

#include "docx/core/GenericElement.h"

namespace quarvel::docx {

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
    return merge_of(last_named(children, "w:vMerge"));
}

CellMerge TcPr::h_merge() const
{
    return merge_of(last_named(children, "w:hMerge"));
}

}
