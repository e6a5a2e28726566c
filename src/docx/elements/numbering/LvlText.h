#pragma once

#include "docx/elements/styles/KeptValue.h"
#include "docx/elements/styles/TypedRecord.h"

#include <string>

namespace quarvel::docx {

// w:lvlText: the label text of a list level, "%1" to "%9" standing for the level numbers.
struct LvlText final : TypedLeaf<LvlText> {
    KeptValue<std::string> val;
    KeptValue<OnOff> null;

    // The typed attributes, in the order they are written.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:null", self.null);
    }

};

}
