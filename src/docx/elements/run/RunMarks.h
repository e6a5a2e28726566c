#pragma once

#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// A break in a run (w:br): page, column or line (text wrapping, also when w:type is absent).
struct Br final : TypedLeaf<Br> {
    Typed<ST_BrType> type;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:type", self.type);
    }

    // A page break with no other attribute.
    static Br page()
    {
        Br br;
        br.type.set(ST_BrType::Page);
        return br;
    }
    // The kind of break; a line break when w:type is absent or not understood.
    ST_BrType kind() const { return type.value_or(ST_BrType::TextWrapping); }
};

// A symbol character in a run (w:sym): the font's name (as written) and the character's
// code, four hexadecimal digits.
struct Sym final : TypedLeaf<Sym> {
    Typed<Text> font;
    Typed<ShortHex> char_code;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:font", self.font);
        visit("w:char", self.char_code);
    }

    // The code for layout and plain text; 0 when absent or not understood.
    uint16_t code() const { return char_code.value_or(ShortHex {}).value; }
};

// The start or end of a range that proofing flagged (w:proofErr).
struct ProofErr final : TypedLeaf<ProofErr> {
    Typed<ST_ProofErr> type;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:type", self.type);
    }
};

}
