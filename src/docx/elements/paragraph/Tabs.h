#pragma once

#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/styles/ContainerRecord.h"

#include <vector>

namespace quarvel::docx {

// A paragraph's tab stop list (w:tabs): every attribute and every child kept as read, in
// order; the w:tab children are the tab stops.
struct Tabs final : KeptContainer<Tabs> {
    // The tab stops in the order of the list.
    std::vector<Tab const*> tab_stops() const;
};

}
