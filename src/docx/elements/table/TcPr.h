#pragma once

#include "docx/core/ShapeRecords.h"

#include <cstdint>

namespace quarvel::docx {

// A cell's part in a merge (w:vMerge, w:hMerge).
enum class CellMerge : uint8_t {
    None,     // no merge mark
    Restart,  // the first cell of a merged run
    Continue, // merged into the cell before it
};

// A cell's properties (w:tcPr); what the model does not type (w:cnfStyle, w:vMerge, w:shd,
// w:noWrap, ...) is kept as read. Typed: the width, grid span, vertical alignment, borders
// and margins; the merge marks are read from their elements.
struct TcPr final : TypedContainer<TcPr> {
    TcW const* tc_w() const { return last<TcW>(); }
    GridSpan const* grid_span() const { return last<GridSpan>(); }
    VAlign const* v_align() const { return last<VAlign>(); }
    TcBorders const* tc_borders() const { return last<TcBorders>(); }
    TcMar const* tc_mar() const { return last<TcMar>(); }
    CellMerge v_merge() const;
    CellMerge h_merge() const;

    void set_tc_w(TableWidth width) { set_child(make_table_width(Kind::TcW, std::move(width))); }
    void set_grid_span(int64_t columns) { set(GridSpan::with_val(columns)); }
    void set_v_align(ST_VerticalJc value) { set(VAlign::with_val(value)); }
    // The borders (margins) in effect, added empty in their place when missing.
    TcBorders& ensure_tc_borders() { return ensure<TcBorders>(); }
    TcMar& ensure_tc_mar() { return ensure<TcMar>(); }
};

}
