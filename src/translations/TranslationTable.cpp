/*
 * Keeps the translated texts in two steps of lookup, first by locale code and then by key.
 * build_translation_table fills one LocaleMap per locale from the constant texts and hands each to
 * register_locale. lookup and pairs both go through locale_map, so an unregistered code gives an
 * empty result rather than an error. Nothing here takes a lock, so registering must be over before
 * other threads read.
 */
#include "translations/TranslationTable.h"

#include "translations/CurrentLocale.h"
#include "translations/TranslationData.h"

namespace quarvel::translations {

TranslationTable::TranslationTable()
    : m_locales(64, SeededHash {})
{
}

void TranslationTable::register_locale(std::string_view code, LocaleMap map)
{
    auto it = m_locales.find(code);
    if (it == m_locales.end()) {
        m_locales.emplace(code, std::move(map));
        return;
    }
    // Merging in place keeps the LocaleMap object, so pointers that locale_map gave out stay
    // valid; the incoming map is only read and ends with this call.
    for (auto const& [key, text] : map.pairs())
        it->second.insert_text(key, text);
}

std::vector<std::string_view> TranslationTable::locale_codes() const
{
    std::vector<std::string_view> codes;
    codes.reserve(m_locales.size());
    for (auto const& [code, map] : m_locales)
        codes.push_back(code);
    return codes;
}

LocaleMap const* TranslationTable::locale_map(std::string_view code) const
{
    auto it = m_locales.find(code);
    if (it == m_locales.end())
        return nullptr;
    // Points into the table. Elements of an unordered_map stay put on a rehash, so registering
    // further locales does not move it.
    return &it->second;
}

std::optional<std::string_view> TranslationTable::lookup(std::string_view locale, std::string_view key) const
{
    auto const* map = locale_map(locale);
    if (!map)
        return std::nullopt;
    return map->get(key);
}

std::optional<std::vector<std::pair<std::string_view, std::string_view>>> TranslationTable::pairs(std::string_view locale) const
{
    auto const* map = locale_map(locale);
    if (!map)
        return std::nullopt;
    return map->pairs();
}

std::unique_ptr<TranslationTable> build_translation_table()
{
    auto table = std::make_unique<TranslationTable>();
    for (auto const& locale : locale_texts()) {
        LocaleMap map;
        for (auto const& entry : locale.entries) {
            // No key repeats within a locale, so nothing comes back; were one
            // to, the last text would stand and the constant needs no release.
            (void)map.insert_text(entry.key, entry.text);
        }
        table->register_locale(locale.code, std::move(map));
    }
    set_current_locale(*current_locale());
    return table;
}

}
