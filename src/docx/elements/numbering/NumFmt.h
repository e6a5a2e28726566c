#pragma once

#include "docx/core/TypedRecord.h"

#include <string>

namespace quarvel::docx {

// w:numFmt: the number format of a list level or of notes, and for "custom" its format text.
struct NumFmt final : TypedLeaf<NumFmt> {
    Typed<ST_NumberFormat> val;
    Typed<Text> format;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:format", self.format);
    }

    static NumFmt make(ST_NumberFormat);
    // The format in effect: decimal when w:val is absent or not one of the 63 words.
    ST_NumberFormat number_format() const { return val.value_or(ST_NumberFormat::Decimal); }
};

}
