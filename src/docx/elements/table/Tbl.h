#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>
#include <span>

namespace quarvel::docx {

// A table (w:tbl). Its properties, grid and rows are children in the schema's order; whatever
// stands among them (bookmarks, ...) keeps its place behind the child before it.
struct Tbl final : BlockContainer<Tbl> {
    // A new table with a fresh id, empty properties and a grid of the given column widths.
    static Tbl make(std::span<uint32_t const> column_widths);

    // The properties (grid) in effect: the last ones; null when the table has none.
    TblPr const* tbl_pr() const { return last<TblPr>(); }
    TblPr* tbl_pr() { return last<TblPr>(); }
    TblGrid const* tbl_grid() const { return last<TblGrid>(); }
    TblGrid* tbl_grid() { return last<TblGrid>(); }
    // The same, added empty in their place when missing.
    TblPr& ensure_tbl_pr();
    TblGrid& ensure_tbl_grid();
};

}
