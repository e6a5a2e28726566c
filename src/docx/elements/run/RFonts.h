#pragma once

#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// The fonts of a run (w:rFonts): a font name per class of characters (as written, escaped),
// the theme font of each class and the hint. Where a class has a theme font, it wins over
// the name.
struct RFonts final : TypedLeaf<RFonts> {
    Typed<ST_Hint> hint;
    Typed<Text> ascii;
    Typed<Text> h_ansi;
    Typed<Text> east_asia;
    Typed<Text> cs;
    Typed<ST_Theme> ascii_theme;
    Typed<ST_Theme> h_ansi_theme;
    Typed<ST_Theme> east_asia_theme;
    Typed<ST_Theme> cs_theme;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:hint", self.hint);
        visit("w:ascii", self.ascii);
        visit("w:hAnsi", self.h_ansi);
        visit("w:eastAsia", self.east_asia);
        visit("w:cs", self.cs);
        visit("w:asciiTheme", self.ascii_theme);
        visit("w:hAnsiTheme", self.h_ansi_theme);
        visit("w:eastAsiaTheme", self.east_asia_theme);
        visit("w:cstheme", self.cs_theme);
    }

    // The same fonts with another ascii name (stored escaped).
    RFonts with_ascii(std::string_view name) const
    {
        RFonts fonts = *this;
        fonts.ascii.set(name);
        return fonts;
    }

    bool operator==(RFonts const&) const = default;
};

}
