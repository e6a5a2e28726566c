/*
 * Looks up typefaces in a theme font collection, returning views of the text as written, with an
 * empty view for anything missing.
 */
#include "docx/elements/theme/AFontCollection.h"

#include "docx/core/GenericElement.h"
#include "docx/elements/theme/ATextFont.h"

#include <array>

namespace quarvel::docx {

template<typename Typeface>
static std::string_view typeface_of(AFontCollection const& collection)
{
    // With repeated elements the last one counts, unlike the script lookup below.
    auto const* typeface = collection.last<Typeface>();
    return typeface ? typeface->typeface() : std::string_view();
}

std::string_view AFontCollection::latin() const
{
    return typeface_of<ALatin>(*this);
}

std::string_view AFontCollection::east_asian() const
{
    return typeface_of<AEa>(*this);
}

std::string_view AFontCollection::complex_script() const
{
    return typeface_of<ACs>(*this);
}

std::string_view AFontCollection::script_typeface(std::string_view script) const
{
    for (auto const& child : children) {
        auto const* entry = child.is(Kind::GenericElement) ? child.generic() : nullptr;
        // The first entry for the script decides: if it lacks a typeface, the result is empty and
        // later entries are not tried.
        if (entry && entry->name == "a:font" && entry->attribute("script") == script)
            return entry->attribute("typeface").value_or(std::string_view());
    }
    return {};
}

}
