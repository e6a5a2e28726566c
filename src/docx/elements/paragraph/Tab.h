#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

#include <vector>

namespace quarvel::docx {

// A tab stop in w:tabs, or a tab character in a run (no attributes): its kind, its leader
// and its position in twentieths of a point (universal measures converted).
struct Tab final : TypedLeaf<Tab> {
    Typed<ST_TabJc> val;
    Typed<ST_TabTlc> leader;
    Typed<SignedTwipsMeasure> pos;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:leader", self.leader);
        visit("w:pos", self.pos);
    }

    bool operator==(Tab const&) const = default;
};

// A paragraph's tab stop list (w:tabs): every attribute and every child kept; the w:tab
// children are the tab stops.
struct Tabs final : TypedContainer<Tabs> {
    // The tab stops in the order of the list.
    std::vector<Tab const*> tab_stops() const
    {
        std::vector<Tab const*> stops;
        for (auto const& child : children) {
            if (auto const* tab = child.as<Tab>())
                stops.push_back(tab);
        }
        return stops;
    }
};

}
