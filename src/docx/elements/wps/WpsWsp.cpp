/*
 * Reads a shape's children in order, then makes sure shape properties are among them.
 */
#include "docx/elements/wps/WpsWsp.h"

#include "docx/core/SchemaOrder.h"

namespace quarvel::docx {

void WpsWsp::read(StartTag const& tag, ElementReader& reader)
{
    read_children_of(tag, reader, Kind::WpsWsp);
    ensure_sp_pr();
}

void WpsWsp::ensure_sp_pr()
{
    // Checking first keeps a second call from adding another.
    if (sp_pr())
        return;
    size_t place = schema_order_of(Kind::WpsWsp)->position(children, kind_xml_name(Kind::WpsSpPr));
    children.insert(children.begin() + static_cast<ptrdiff_t>(place), Element::make<WpsSpPr>());
}

}
