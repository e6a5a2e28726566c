#pragma once

#include "docx/elements/table/GridSpan.h"
#include "docx/elements/table/PropertyList.h"
#include "docx/elements/table/TableWidths.h"
#include "docx/elements/table/VAlign.h"

#include <cstdint>

namespace quarvel::docx {

struct TcBorders;
struct TcMar;

// A cell's part in a merge (w:vMerge, w:hMerge).
enum class CellMerge : uint8_t {
    None,     // no merge mark
    Restart,  // the first cell of a merged run
    Continue, // merged into the cell before it
};

// A cell's properties (w:tcPr); what the model does not type (w:cnfStyle, w:vMerge, w:shd,
// w:noWrap, ...) is kept as read. Typed: the width, grid span, vertical alignment, borders
// and margins; the merge marks are read from their elements.
struct TcPr final : PropertyRecord<TcPr, PropertyList> {
    // The schema's order of the properties.
    static SchemaOrder const order;

    TcPr()
        : PropertyRecord(order)
    {
    }

    TcW const* tc_w() const { return last_of<TcW>(children); }
    GridSpan const* grid_span() const { return last_of<GridSpan>(children); }
    VAlign const* v_align() const { return last_of<VAlign>(children); }
    TcBorders const* tc_borders() const;
    TcMar const* tc_mar() const;
    CellMerge v_merge() const;
    CellMerge h_merge() const;

    void set_tc_w(TableWidth);
    void set_grid_span(int64_t columns);
    void set_v_align(ST_VerticalJc);
    // The borders (margins) in effect, added empty in their place when missing.
    TcBorders& ensure_tc_borders();
    TcMar& ensure_tc_mar();
};

}
