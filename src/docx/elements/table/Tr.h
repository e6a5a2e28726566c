#pragma once

#include "docx/elements/table/TableBlock.h"

namespace quarvel::docx {

struct TblPrEx;
struct TrPr;

// A table row (w:tr). Its property exceptions, properties and cells are children in the
// schema's order; whatever stands among them keeps its place behind the child before it.
struct Tr final : TableBlockRecord<Tr> {
    // The schema's order of the children: w:tblPrEx, w:trPr, then the cells.
    static SchemaOrder const order;

    // A new, empty row with a fresh id.
    static Tr make();

    // The properties (property exceptions) in effect: the last ones; null when none.
    TrPr const* tr_pr() const;
    TrPr* tr_pr();
    TblPrEx const* tbl_pr_ex() const;
    TblPrEx* tbl_pr_ex();
    // The same, added empty in their place when missing.
    TrPr& ensure_tr_pr();
    TblPrEx& ensure_tbl_pr_ex();
};

}
