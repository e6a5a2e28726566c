#pragma once

#include "rendering/fonts/FontLibrary.h"
#include "rendering/fonts/SystemFont.h"

#include <cstdint>
#include <map>
#include <memory>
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
    // The documents' embedded faces in the library, each with what holds it for its documents:
    // a face goes once nothing does.
    std::map<std::string, std::vector<std::weak_ptr<void const>>, std::less<>> embedded_owners;

    // The start-up library and no system fonts.
    FontRegistry();

    // Stores the font in the library under the lower-case form of `name` and binds its family;
    // `name` itself goes to `added_fonts`.
    void register_font(std::string const& name, FontBytes bytes);
    // Stores a document's embedded face under its own `name` (already lower case), which no
    // font menu lists, for as long as `owner` lives (or another owner of that name). False when
    // the name was registered already: its bytes stay, the owner is added.
    bool register_embedded_font(std::string const& name, FontBytes bytes, std::weak_ptr<void const> owner);
    // Takes out of the library the embedded faces whose owners are all gone, so that their
    // bytes go once the font sets made with them do; true when one went.
    bool release_unowned_fonts();
    // The bytes of the embedded faces in the library, and of those taken out that something
    // (a font set of before) still holds.
    uint64_t embedded_bytes() const;

private:
    mutable std::vector<std::weak_ptr<FontData const>> m_released;
};

}
