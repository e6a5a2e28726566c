#pragma once

#include "docx/core/TypedRecord.h"

#include <string>

namespace quarvel::docx {

// w:lvlText: the label text of a list level, "%1" to "%9" standing for the level numbers.
struct LvlText final : TypedLeaf<LvlText> {
    Typed<Text> val;
    Typed<OnOff> null;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:null", self.null);
    }

};

}
