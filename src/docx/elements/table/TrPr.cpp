#include "docx/elements/table/TrPr.h"

namespace quarvel::docx {

// The row properties are a choice, in any order; revision marks follow them.
static constexpr std::string_view property_names[] = {
    "w:cnfStyle w:divId w:gridBefore w:gridAfter w:wBefore w:wAfter w:cantSplit w:trHeight w:tblHeader w:tblCellSpacing w:jc w:hidden",
    "w:ins",
    "w:del",
    "w:trPrChange",
};

constinit SchemaOrder const TrPr::order { property_names };

void TrPr::set_tr_height(TrHeight height)
{
    put(Element::make<TrHeight>(std::move(height)));
}

}
