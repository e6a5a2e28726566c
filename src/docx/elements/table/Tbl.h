#pragma once

#include "docx/elements/table/TableBlock.h"

#include <cstdint>
#include <span>

namespace quarvel::docx {

struct TblGrid;
struct TblPr;

// A table (w:tbl). Its properties, grid and rows are children in the schema's order; whatever
// stands among them (bookmarks, ...) keeps its place behind the child before it.
struct Tbl final : TableBlockRecord<Tbl> {
    // The schema's order of the children.
    static SchemaOrder const order;

    // A new table with a fresh id, empty properties and a grid of the given column widths.
    static Tbl make(std::span<uint32_t const> column_widths);

    // The properties (grid) in effect: the last ones; null when the table has none.
    TblPr const* tbl_pr() const;
    TblPr* tbl_pr();
    TblGrid const* tbl_grid() const;
    TblGrid* tbl_grid();
    // The same, added empty in their place when missing.
    TblPr& ensure_tbl_pr();
    TblGrid& ensure_tbl_grid();
};

}
