#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The shading of a run, paragraph, table or cell (w:shd): the pattern, the pattern colour
// and the fill colour, each colour with its theme colour, tint and shade.
struct Shd final : TypedLeaf<Shd> {
    Typed<ST_Shd> val;
    Typed<HexColor> color;
    Typed<ST_ThemeColor> theme_color;
    Typed<UcharHex> theme_tint;
    Typed<UcharHex> theme_shade;
    Typed<HexColor> fill;
    Typed<ST_ThemeColor> theme_fill;
    Typed<UcharHex> theme_fill_tint;
    Typed<UcharHex> theme_fill_shade;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
        visit("w:color", self.color);
        visit("w:themeColor", self.theme_color);
        visit("w:themeTint", self.theme_tint);
        visit("w:themeShade", self.theme_shade);
        visit("w:fill", self.fill);
        visit("w:themeFill", self.theme_fill);
        visit("w:themeFillTint", self.theme_fill_tint);
        visit("w:themeFillShade", self.theme_fill_shade);
    }

    bool operator==(Shd const&) const = default;
};

}
