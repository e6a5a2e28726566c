#include "rendering/fonts/FontRegistry.h"

#include "rendering/fonts/FontNames.h"

#include <algorithm>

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

bool FontRegistry::register_embedded_font(std::string const& name, FontBytes bytes, std::weak_ptr<void const> owner)
{
    auto& owners = embedded_owners[name];
    // A document registers its faces again after every full layout: it is listed once.
    bool const listed = std::any_of(owners.begin(), owners.end(), [&](std::weak_ptr<void const> const& known) { return !known.owner_before(owner) && !owner.owner_before(known); });
    if (!listed)
        owners.push_back(std::move(owner));
    if (library.font_bytes.contains(name))
        return false;
    library.add_font(name, std::move(bytes));
    return true;
}

bool FontRegistry::release_unowned_fonts()
{
    bool released = false;
    for (auto entry = embedded_owners.begin(); entry != embedded_owners.end();) {
        std::erase_if(entry->second, [](std::weak_ptr<void const> const& owner) { return owner.expired(); });
        if (!entry->second.empty()) {
            ++entry;
            continue;
        }
        if (auto found = library.font_bytes.find(entry->first); found != library.font_bytes.end() && found->second->data)
            m_released.push_back(found->second->data);
        library.font_bytes.erase(entry->first);
        library.families.erase(FontFamily::named(entry->first));
        entry = embedded_owners.erase(entry);
        released = true;
    }
    return released;
}

uint64_t FontRegistry::embedded_bytes() const
{
    uint64_t bytes = 0;
    for (auto const& [name, owners] : embedded_owners) {
        if (auto found = library.font_bytes.find(name); found != library.font_bytes.end() && found->second->data)
            bytes += found->second->data->size();
    }
    std::erase_if(m_released, [](std::weak_ptr<FontData const> const& data) { return data.expired(); });
    for (auto const& released : m_released) {
        if (auto data = released.lock())
            bytes += data->size();
    }
    return bytes;
}

}
