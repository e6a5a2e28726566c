/*
 * Resolves a theme font word to a typeface name by going from the theme elements to the font
 * scheme, then to the heading or body collection, and unescaping the name found there.
 */
#include "docx/elements/theme/ATheme.h"

#include "xml/Escape.h"

#include <array>

namespace quarvel::docx {

AFontScheme const* ATheme::font_scheme() const
{
    auto const* elements = theme_elements();
    return elements ? elements->font_scheme() : nullptr;
}

std::string ATheme::typeface(ST_Theme word) const
{
    auto const* scheme = font_scheme();
    if (!scheme)
        return {};
    bool major = word == ST_Theme::MajorAscii || word == ST_Theme::MajorHAnsi || word == ST_Theme::MajorEastAsia || word == ST_Theme::MajorBidi;
    // The cast to the shared base gives both branches one pointer type, as the two collection
    // types are siblings.
    AFontCollection const* collection = major ? static_cast<AFontCollection const*>(scheme->major_font()) : scheme->minor_font();
    if (!collection)
        return {};
    switch (word) {
    case ST_Theme::MajorEastAsia:
    case ST_Theme::MinorEastAsia:
        return xml::unescape(collection->east_asian());
    case ST_Theme::MajorBidi:
    case ST_Theme::MinorBidi:
        return xml::unescape(collection->complex_script());
    // The Ascii and HAnsi words of either collection end up here.
    default:
        return xml::unescape(collection->latin());
    }
}

}
