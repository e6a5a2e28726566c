/*
 * Collects pointers into the record's own children, so a result is usable only while those
 * children stay unchanged.
 */
#include "docx/elements/paragraph/Tabs.h"

namespace quarvel::docx {

std::vector<Tab const*> Tabs::tab_stops() const
{
    std::vector<Tab const*> stops;
    for (auto const& child : children) {
        if (auto const* tab = child.as<Tab>())
            stops.push_back(tab);
    }
    return stops;
}

}
