#pragma once

#include "docx/core/TypedRecord.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::docx {

// A theme typeface (a:latin, a:ea, a:cs): `typeface` typed, panose, pitchFamily, charset and
// any namespace declaration kept in their places.
struct ATextFont {
    Typed<Text> typeface_text;
    KeptAttributes attributes;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("typeface", self.typeface_text);
    }

    // The typeface as written (references unexpanded); empty when absent.
    std::string_view typeface() const { return typeface_text.text(); }
};

struct ALatin final : TypedLeaf<ALatin, ATextFont> { };
struct AEa final : TypedLeaf<AEa, ATextFont> { };
struct ACs final : TypedLeaf<ACs, ATextFont> { };

// The typeface of the a:font child for a script; empty when none.
std::string_view font_for_script(std::span<Element const> children, std::string_view script);

// A theme font collection (a:majorFont, a:minorFont): a typeface for Latin, East Asian and
// complex-script text, then per-script a:font entries and extensions, all kept in order.
template<typename Record>
struct AFontCollection : TypedContainer<Record> {
    // The typeface of each script as written; empty when the collection has none.
    std::string_view latin() const { return typeface_of<ALatin>(); }
    std::string_view east_asian() const { return typeface_of<AEa>(); }
    std::string_view complex_script() const { return typeface_of<ACs>(); }
    // The typeface of the a:font entry for a script code ("Jpan", "Arab"); empty when none.
    std::string_view script_typeface(std::string_view script) const { return font_for_script(this->children, script); }

private:
    template<typename Typeface>
    std::string_view typeface_of() const
    {
        auto const* typeface = this->template last<Typeface>();
        return typeface ? typeface->typeface() : std::string_view();
    }
};

struct AMajorFont final : AFontCollection<AMajorFont> { };
struct AMinorFont final : AFontCollection<AMinorFont> { };

// A scheme of a theme (colours, fonts, formats): kept as read, with its name.
template<typename Record>
struct AScheme : TypedContainer<Record> {
    Typed<Text> name_text;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("name", self.name_text);
    }

    // `name` as written; nothing when absent.
    std::optional<std::string_view> name() const { return name_text.value(); }
};

// The theme's colour scheme (a:clrScheme) and format scheme (a:fmtScheme).
struct AClrScheme final : AScheme<AClrScheme> { };
struct AFmtScheme final : AScheme<AFmtScheme> { };

// The theme's font scheme (a:fontScheme): the heading fonts (a:majorFont) and the body fonts
// (a:minorFont); its other children (a:extLst) are kept as read.
struct AFontScheme final : AScheme<AFontScheme> {
    AMajorFont const* major_font() const { return last<AMajorFont>(); }
    AMinorFont const* minor_font() const { return last<AMinorFont>(); }
};

// The theme elements (a:themeElements): the colour, font and format schemes and whatever
// else the element holds, in order.
struct AThemeElements final : TypedContainer<AThemeElements> {
    AClrScheme const* clr_scheme() const { return last<AClrScheme>(); }
    AFontScheme const* font_scheme() const { return last<AFontScheme>(); }
    AFmtScheme const* fmt_scheme() const { return last<AFmtScheme>(); }
};

// The theme part's root (a:theme): its theme elements, object defaults, extra colour schemes
// and extensions, with every attribute (name, namespace declarations), kept as read.
struct ATheme final : TypedContainer<ATheme> {
    AThemeElements const* theme_elements() const { return last<AThemeElements>(); }
    AFontScheme const* font_scheme() const
    {
        auto const* elements = theme_elements();
        return elements ? elements->font_scheme() : nullptr;
    }
    // The typeface a theme font word of a run's fonts stands for, references expanded:
    // majorAscii and majorHAnsi the heading fonts' Latin typeface, majorEastAsia their East
    // Asian one, majorBidi their complex-script one; the minor words the same of the body
    // fonts. Empty when the theme names none.
    std::string typeface(ST_Theme) const;
};

}
