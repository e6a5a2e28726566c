#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quarvel::translations {

class TranslationTable;

// A text comes back as a view of the program's constant string; its data() is
// NUL-terminated and lives as long as the process. Nothing means no locale
// asked holds the key, and the caller shows the key itself.

// The key's text in the locale, else its English text, else nothing.
// The first call in the process builds the table.
std::optional<std::string_view> translate(std::string_view locale, std::string_view key);
std::optional<std::string_view> translate(TranslationTable const&, std::string_view locale, std::string_view key);

// translate with the locale, then with each shorter code cut back at its last
// "-" (pt-BR, then pt), each of which again falls back to English.
std::optional<std::string_view> translate_with_walk(std::string_view locale, std::string_view key);
std::optional<std::string_view> translate_with_walk(TranslationTable const&, std::string_view locale, std::string_view key);

// The code before the last "-", with any trailing "-x" removed; nothing when
// the code has no "-". zh-Hant-CN-x-private1 gives zh-Hant-CN.
std::optional<std::string_view> shorten_locale(std::string_view locale);

// The 31 codes of the table in build order (alphabetical).
std::span<std::string_view const> available_locales();
// The 26 codes the language setting offers, in its order.
std::span<std::string_view const> offered_locales();

}
