#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

#include <optional>

namespace quarvel::docx {

// One border side (w:top, w:insideH, ... of a table, cell, paragraph or page border set):
// the line, its colour, width and spacing typed, every other attribute kept.
struct BorderSide {
    Typed<ST_Border> val;
    Typed<HexColor> color;
    Typed<EighthPointMeasure> sz;
    Typed<uint32_t> space;
    KeptAttributes attributes;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:color", self.color);
        visit("w:sz", self.sz);
        visit("w:space", self.space);
    }

    // The line: single when w:val is absent or no border word.
    ST_Border line() const { return val.value_or(ST_Border::Single); }
    // The colour: auto when absent or no colour.
    HexColor line_color() const { return color.value_or(HexColor {}); }
    // The width in eighths of a point: nothing when absent, 0 when not a number.
    std::optional<uint32_t> width() const;
};

// The records of the border side kinds.
template<typename Record>
struct BorderSideRecord : TypedLeaf<Record, BorderSide> { };

// The side an element holds when it is of a border side kind; else null.
BorderSide const* as_border_side(Element const&);
BorderSide* as_border_side(Element&);
// An element of border side kind `kind` holding `side`; `kind` must be a border side kind.
Element make_border_side(Kind, BorderSide);

// A set of border sides (w:tblBorders, w:tcBorders, w:pgBorders): every attribute and child
// kept, sides in the schema's order, typed access to them.
template<typename Record>
struct BorderSet : TypedContainer<Record> {
    // The side of a border side kind in effect: the last one; null when the set has none.
    BorderSide const* side(Kind kind) const
    {
        Element const* child = last_child(this->children, kind);
        return child ? as_border_side(*child) : nullptr;
    }
    BorderSide* side(Kind kind)
    {
        Element* child = last_child(this->children, kind);
        return child ? as_border_side(*child) : nullptr;
    }
    // Replaces the side of that kind, or adds it in its place.
    BorderSide& set_side(Kind kind, BorderSide value) { return *as_border_side(this->set_child(make_border_side(kind, std::move(value)))); }
    // Removes every side of that kind; whether there was one.
    bool remove_side(Kind kind) { return this->remove_children(kind) > 0; }
};

}
