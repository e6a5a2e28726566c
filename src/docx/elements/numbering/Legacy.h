#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// w:legacy: the spacing and indentation of a level as older versions of Word laid it out.
struct Legacy final : TypedLeaf<Legacy> {
    Typed<OnOff> legacy;
    Typed<uint32_t> legacy_space;
    Typed<int32_t> legacy_indent;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:legacy", self.legacy);
        visit("w:legacySpace", self.legacy_space);
        visit("w:legacyIndent", self.legacy_indent);
    }

};

}
