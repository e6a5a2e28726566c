#pragma once

#include "translations/LocaleMap.h"
#include "translations/SeededHash.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarvel::translations {

// The translation backend: one LocaleMap per locale code. Codes, like the
// maps' keys and texts, are views of strings that outlive the table.
class TranslationTable {
public:
    TranslationTable();

    // Takes the map over; a code registered again keeps its pairs and takes the new texts.
    void register_locale(std::string_view code, LocaleMap map);

    std::vector<std::string_view> locale_codes() const;

    // The key's text in that locale, or nothing when the locale or the key is missing.
    std::optional<std::string_view> lookup(std::string_view locale, std::string_view key) const;

    // Every (key, text) pair of a locale, or nothing when the locale is missing.
    std::optional<std::vector<std::pair<std::string_view, std::string_view>>> pairs(std::string_view locale) const;

    LocaleMap const* locale_map(std::string_view code) const;

private:
    std::unordered_map<std::string_view, LocaleMap, SeededHash> m_locales;
};

// Builds the table from the constant texts: each locale in build order, its
// pairs inserted in ascending key order. Leaves the current locale as it was.
std::unique_ptr<TranslationTable> build_translation_table();

}
