#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"
#include "docx/elements/table/GridColumn.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A table's grid (w:tblGrid): its columns, then whatever else it holds (the grid before a
// tracked change, w:tblGridChange), written in the schema's order: columns first.
struct TblGrid {
    std::vector<GridColumn> columns;
    ElementList children;
    Attributes attributes;

    // A grid of columns of the given widths (twentieths of a point).
    static TblGrid make(std::span<uint32_t const> widths);

    static TblGrid read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
