#pragma once

#include "docx/elements/table/TableProperties.h"

namespace quarvel::docx {

// A row's exceptions to its table's properties (w:tblPrEx), every child kept. Typed: the
// width, indentation, borders and cell margins.
struct TblPrEx final : PropertyRecord<TblPrEx, TableProperties> {
    // The schema's order of the properties.
    static SchemaOrder const order;

    TblPrEx()
        : PropertyRecord(order)
    {
    }
};

}
