#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A table row (w:tr). Its property exceptions, properties and cells are children in the
// schema's order; whatever stands among them keeps its place behind the child before it.
struct Tr final : BlockContainer<Tr> {
    // A new, empty row with a fresh id.
    static Tr make() { return Tr(); }

    // The properties (property exceptions) in effect: the last ones; null when none.
    TrPr const* tr_pr() const { return last<TrPr>(); }
    TrPr* tr_pr() { return last<TrPr>(); }
    TblPrEx const* tbl_pr_ex() const { return last<TblPrEx>(); }
    TblPrEx* tbl_pr_ex() { return last<TblPrEx>(); }
    // The same, added empty in their place when missing.
    TrPr& ensure_tr_pr();
    TblPrEx& ensure_tbl_pr_ex();
};

}
