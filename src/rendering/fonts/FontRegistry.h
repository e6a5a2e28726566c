#pragma once

#include "rendering/fonts/FontLibrary.h"
#include "rendering/fonts/SystemFont.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

// The fonts the layout engine can use: the library new font sets copy, the names registered
// since start-up, the index of loadable fonts by lower-case full name and their families.
struct FontRegistry {
    std::vector<std::string> added_fonts;
    std::unordered_map<std::string, SystemFont> system_fonts;
    // Made with the index and kept whole while faces leave it to be loaded.
    SystemFamilyIndex system_families;
    FontLibrary library;

    // The start-up library and no system fonts.
    FontRegistry();

    // Stores the font in the library under the lower-case form of `name` and binds its family;
    // `name` itself goes to `added_fonts`.
    void register_font(std::string const& name, FontBytes bytes);
    // Stores a document's embedded face under its own `name` (already lower case), which no
    // font menu lists.
    void register_embedded_font(std::string const& name, FontBytes bytes);
};

}
