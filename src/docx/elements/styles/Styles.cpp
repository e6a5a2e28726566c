/*
 * Finds and adds children of the styles root in one shared list. Lookup by id is a linear scan, so
 * its cost grows with the number of children.
 */
#include "docx/elements/styles/Styles.h"

#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/Style.h"

namespace quarvel::docx {

DocDefaults& Styles::ensure_doc_defaults()
{
    if (auto* defaults = doc_defaults())
        return *defaults;
    return *insert_child(Element::make<DocDefaults>()).as<DocDefaults>();
}

Style const* Styles::find_style(std::string_view id) const
{
    for (auto const& child : children) {
        if (auto const* style = child.as<Style>(); style && style->id() == id)
            return style;
    }
    return nullptr;
}

Style& Styles::add_style(Style style)
{
    // The id is not compared with those already present; for a repeated id find_style keeps
    // returning the earlier style.
    return *insert_child(Element::make<Style>(std::move(style))).as<Style>();
}

}
