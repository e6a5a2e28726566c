#pragma once

#include "docx/elements/table/PropertyList.h"
#include "docx/elements/table/TrHeight.h"

namespace quarvel::docx {

// A row's properties (w:trPr); what the model does not type (w:cantSplit, w:tblHeader,
// w:gridBefore, ...) is kept as read. Typed: the row height.
struct TrPr final : PropertyRecord<TrPr, PropertyList> {
    // The schema's order of the properties.
    static SchemaOrder const order;

    TrPr()
        : PropertyRecord(order)
    {
    }

    TrHeight const* tr_height() const { return last_of<TrHeight>(children); }
    void set_tr_height(TrHeight);
};

}
