#pragma once

#include "docx/elements/table/TableBlock.h"

namespace quarvel::docx {

struct TcPr;

// A table cell (w:tc). Its properties and content (paragraphs, nested tables, ...) are
// children in the schema's order; nothing is added, not even a paragraph.
struct Tc final : TableBlockRecord<Tc> {
    // The schema's order of the children: w:tcPr, then the content.
    static SchemaOrder const order;

    // A new, empty cell with a fresh id.
    static Tc make();

    // The properties in effect: the last ones; null when the cell has none.
    TcPr const* tc_pr() const;
    TcPr* tc_pr();
    // The same, added empty in their place when missing.
    TcPr& ensure_tc_pr();
};

}
