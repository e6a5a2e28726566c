#include "translations/Translate.h"

#include "translations/TranslationTable.h"
#include "translations/TranslationTableCell.h"

#include <array>

namespace quarvel::translations {

namespace {

constexpr std::string_view fallback_locale = "en";

constexpr std::array<std::string_view, 31> available_codes = {
#define LOCALE(code, language, offered) #code,
#include "translations/Locales.def"
};

constexpr std::size_t offered_count = 0
#define LOCALE(code, language, offered) +(offered ? 1 : 0)
#include "translations/Locales.def"
    ;

constexpr std::array<std::string_view, offered_count> offered_codes = [] {
    constexpr std::array<bool, available_codes.size()> offered_flags = {
#define LOCALE(code, language, offered) offered,
#include "translations/Locales.def"
    };
    std::array<std::string_view, offered_count> codes {};
    std::size_t next = 0;
    for (std::size_t i = 0; i < available_codes.size(); ++i) {
        if (offered_flags[i])
            codes[next++] = available_codes[i];
    }
    return codes;
}();

static_assert(offered_count == 26);

}

std::optional<std::string_view> translate(TranslationTable const& table, std::string_view locale, std::string_view key)
{
    if (auto text = table.lookup(locale, key))
        return text;
    return table.lookup(fallback_locale, key);
}

std::optional<std::string_view> translate(std::string_view locale, std::string_view key)
{
    return translate(translation_table_cell().get(), locale, key);
}

std::optional<std::string_view> shorten_locale(std::string_view locale)
{
    auto const dash = locale.rfind('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    auto shorter = locale.substr(0, dash);
    while (shorter.ends_with("-x"))
        shorter.remove_suffix(2);
    return shorter;
}

std::optional<std::string_view> translate_with_walk(TranslationTable const& table, std::string_view locale, std::string_view key)
{
    if (auto text = translate(table, locale, key))
        return text;
    for (auto current = shorten_locale(locale); current; current = shorten_locale(*current)) {
        if (auto text = translate(table, *current, key))
            return text;
    }
    return std::nullopt;
}

std::optional<std::string_view> translate_with_walk(std::string_view locale, std::string_view key)
{
    return translate_with_walk(translation_table_cell().get(), locale, key);
}

std::span<std::string_view const> available_locales()
{
    return available_codes;
}

std::span<std::string_view const> offered_locales()
{
    return offered_codes;
}

}
