/*
 * Finds typefaces by script code or by theme font word. The word first picks the heading or body
 * collection, then the typeface within it; a missing scheme or collection gives an empty string.
 */
#include "docx/elements/theme/Theme.h"

#include "docx/core/GenericElement.h"
#include "xml/Escape.h"

namespace quarvel::docx {

std::string_view font_for_script(std::span<Element const> children, std::string_view script)
{
    for (auto const& child : children) {
        auto const* entry = child.generic();
        // The first match ends the search, even when it has no typeface.
        if (entry && entry->name == "a:font" && entry->attribute("script") == script)
            return entry->attribute("typeface").value_or(std::string_view());
    }
    return {};
}

// A template because the heading and body collections derive from different instances of
// AFontCollection and share no such base.
template<typename Collection>
static std::string typeface_in(Collection const* collection, ST_Theme word)
{
    if (!collection)
        return {};
    switch (word) {
    case ST_Theme::MajorEastAsia:
    case ST_Theme::MinorEastAsia:
        // Collections hold escaped text, so "A&amp;B" is returned as "A&B".
        return xml::unescape(collection->east_asian());
    case ST_Theme::MajorBidi:
    case ST_Theme::MinorBidi:
        return xml::unescape(collection->complex_script());
    default:
        return xml::unescape(collection->latin());
    }
}

std::string ATheme::typeface(ST_Theme word) const
{
    auto const* scheme = font_scheme();
    if (!scheme)
        return {};
    // Any word not listed here falls to the body fonts.
    bool major = word == ST_Theme::MajorAscii || word == ST_Theme::MajorHAnsi || word == ST_Theme::MajorEastAsia || word == ST_Theme::MajorBidi;
    return major ? typeface_in(scheme->major_font(), word) : typeface_in(scheme->minor_font(), word);
}

}
