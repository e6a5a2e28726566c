#include "rendering/fonts/FontRegistry.h"

#include "rendering/fonts/FontNames.h"

namespace quarvel::rendering {

FontRegistry::FontRegistry()
    : library(FontLibrary::startup())
{
}

void FontRegistry::register_font(std::string const& name, FontBytes bytes)
{
    library.add_font(lower_font_name(name), std::move(bytes));
    added_fonts.push_back(name);
}

void FontRegistry::register_embedded_font(std::string const& name, FontBytes bytes)
{
    library.add_font(name, std::move(bytes));
}

}
