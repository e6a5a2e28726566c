/*
 * Carries out the two reading steps of tables, rows and cells: attributes first, then children,
 * sorted by the order the caller supplies.
 */
#include "docx/elements/table/TableBlock.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"

namespace quarvel::docx {

void TableBlock::start(StartTag const& tag, ElementReader& reader)
{
    attributes = reader.read_all_attributes(tag);
}

void TableBlock::read_content(StartTag const& tag, ElementReader& reader, Kind self, SchemaOrder const& order)
{
    reader.read_children(tag, self, children);
    order.sort(children);
}

}
