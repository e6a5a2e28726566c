#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A table measure: w:w and w:type (w:tblW, w:tblInd, w:tcW, the cell margin sides), every
// other attribute kept.
struct TableWidth {
    Typed<MeasurementOrPercent> w;
    Typed<ST_TblWidth> type;
    KeptAttributes attributes;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:w", self.w);
        visit("w:type", self.type);
    }

    // A width set by an edit.
    static TableWidth make(float w, ST_TblWidth type);
    // Sets both attributes; what else the measure holds is kept.
    void set(float w, ST_TblWidth type);

    // w:w in the unit's terms: twentieths of a point for dxa (universal measures such as
    // "1in" converted), fiftieths of a percent for pct ("50%" gives 2500); 0 when absent or
    // not a number.
    float width() const { return w.value_or(MeasurementOrPercent {}).value; }
    // The unit: w:type; when absent, pct for a percentage and dxa otherwise, as the standard
    // reads a missing unit; auto for a word that is not a unit.
    ST_TblWidth unit() const;
};

// The records of the table measure kinds.
template<typename Record>
struct TableWidthRecord : TypedLeaf<Record, TableWidth> { };

// The measure an element holds when it is of a table measure kind; else null.
TableWidth const* as_table_width(Element const&);
TableWidth* as_table_width(Element&);
// An element of table measure kind `kind` holding `width`; `kind` must be such a kind.
Element make_table_width(Kind, TableWidth);

// A set of cell margins (w:tblCellMar, w:tcMar): top, left, start, bottom, right and end,
// every attribute and child kept, sides in the schema's order. Left and start (right and end)
// are separate sides.
template<typename Record>
struct CellMargins : TypedContainer<Record> {
    TableWidth const* side(Kind kind) const
    {
        Element const* child = last_child(this->children, kind);
        return child ? as_table_width(*child) : nullptr;
    }
    TableWidth* side(Kind kind)
    {
        Element* child = last_child(this->children, kind);
        return child ? as_table_width(*child) : nullptr;
    }
    TableWidth& set_side(Kind kind, TableWidth value) { return *as_table_width(this->set_child(make_table_width(kind, std::move(value)))); }
    bool remove_side(Kind kind) { return this->remove_children(kind) > 0; }
};

}
