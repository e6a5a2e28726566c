/*
 * Gives typed access to the margins held in a generic element's child list and keeps them in one
 * fixed order. Both reading and setting use that order, so a set read as w:right, w:top is held as
 * w:top, w:right.
 */
#include "docx/elements/table/CellMargins.h"

#include "docx/elements/table/TableWidths.h"

namespace quarvel::docx {

static constexpr std::string_view side_names[] = {
    "w:top", "w:left", "w:start", "w:bottom", "w:right", "w:end",
};

// Initialised at compile time, so the order is ready even for code that runs during static
// initialisation.
constinit SchemaOrder const CellMargins::order { side_names };

TableWidth const* CellMargins::side(Kind kind) const
{
    // Searching from the end makes the last of several repeated sides win.
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].is(kind))
            return as_table_width(children[i]);
    }
    return nullptr;
}

TableWidth* CellMargins::side(Kind kind)
{
    return const_cast<TableWidth*>(static_cast<CellMargins const*>(this)->side(kind));
}

TableWidth& CellMargins::set_side(Kind kind, TableWidth value)
{
    return *as_table_width(put_child(*this, make_table_width(kind, std::move(value)), order));
}

void CellMargins::read(StartTag const& tag, ElementReader& reader, Kind self)
{
    // Sorting has to wait until the children have been read.
    GenericElement::read(tag, reader, self);
    // Text between sides is white space: it keeps its place among the children.
    order.sort(children);
}

bool CellMargins::remove_side(Kind kind)
{
    return remove_children(*this, kind_xml_name(kind));
}

}
