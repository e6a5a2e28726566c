#pragma once

#include "docx/elements/styles/KeptValue.h"
#include "docx/elements/styles/TypedRecord.h"

namespace quarvel::docx {

// w:legacy: the spacing and indentation of a level as older versions of Word laid it out.
struct Legacy final : TypedLeaf<Legacy> {
    KeptValue<OnOff> legacy;
    KeptValue<uint32_t> legacy_space;
    KeptValue<int32_t> legacy_indent;

    // The typed attributes, in the order they are written.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:legacy", self.legacy);
        visit("w:legacySpace", self.legacy_space);
        visit("w:legacyIndent", self.legacy_indent);
    }

};

}
