#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A table cell (w:tc). Its properties and content (paragraphs, nested tables, ...) are
// children in the schema's order; nothing is added, not even a paragraph.
struct Tc final : BlockContainer<Tc> {
    // A new, empty cell with a fresh id.
    static Tc make() { return Tc(); }

    // The properties in effect: the last ones; null when none.
    TcPr const* tc_pr() const { return last<TcPr>(); }
    TcPr* tc_pr() { return last<TcPr>(); }
    // The same, added empty in its place when missing.
    TcPr& ensure_tc_pr();
};

}
