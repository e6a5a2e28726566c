#pragma once

#include <span>
#include <string_view>

namespace quarvel::translations {

// The constant texts the table is built from (Keys.def, Locales.def and locales/*.def).

struct TextEntry {
    std::string_view key;
    std::string_view text;
};

struct LocaleTexts {
    std::string_view code;
    std::string_view language;
    bool offered;
    // Byte-wise ascending by key.
    std::span<TextEntry const> entries;
};

// Every key with its English text, byte-wise ascending by key.
std::span<TextEntry const> english_texts();

// The locales in build order (alphabetical by code), English among them.
std::span<LocaleTexts const> locale_texts();

LocaleTexts const* find_locale_texts(std::string_view code);

}
