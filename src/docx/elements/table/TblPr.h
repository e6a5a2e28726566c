#pragma once

#include "docx/core/ShapeRecords.h"

#include <string_view>

namespace quarvel::docx {

// The table-level properties that a table's properties (w:tblPr) and a row's exceptions to
// them (w:tblPrEx) share: every child kept in the schema's order; typed: the width,
// indentation, borders and cell margins.
template<typename Record>
struct TableProperties : TypedContainer<Record> {
    TblW const* tbl_w() const { return this->template last<TblW>(); }
    TblInd const* tbl_ind() const { return this->template last<TblInd>(); }
    TblBorders const* tbl_borders() const { return this->template last<TblBorders>(); }
    TblCellMar const* tbl_cell_mar() const { return this->template last<TblCellMar>(); }

    void set_tbl_w(TableWidth width) { this->set_child(make_table_width(Kind::TblW, std::move(width))); }
    void set_tbl_ind(TableWidth width) { this->set_child(make_table_width(Kind::TblInd, std::move(width))); }
    // The borders (cell margins) in effect, added empty in their place when missing.
    TblBorders& ensure_tbl_borders() { return this->template ensure<TblBorders>(); }
    TblCellMar& ensure_tbl_cell_mar() { return this->template ensure<TblCellMar>(); }
};

// A table's properties (w:tblPr); what the model does not type (w:jc, w:shd, w:tblLook,
// ...) is kept as read. Typed besides the shared ones: the style.
struct TblPr final : TableProperties<TblPr> {
    TblStyle const* tbl_style() const { return last<TblStyle>(); }
    // `escaped_id` in the escaped form of a file.
    void set_tbl_style(std::string_view escaped_id) { set(TblStyle::with_val(escaped_id)); }
};

// A row's exceptions to its table's properties (w:tblPrEx).
struct TblPrEx final : TableProperties<TblPrEx> { };

}
