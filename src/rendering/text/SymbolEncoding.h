#pragma once

#include "rendering/fonts/FontFamily.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::rendering {

// The character a Symbol-font private-use character (U+F020 to U+F0FE) stands for, by the
// Adobe Symbol encoding (SymbolEncoding.def); nothing for any other character and for the
// codes the encoding leaves empty.
std::optional<char32_t> symbol_to_unicode(char32_t);

// The text with every Symbol-font private-use character replaced by its character. Bytes that
// are not UTF-8 stay as they are.
std::string map_symbol_text(std::string_view);

// The symbol fonts whose codes have characters of their own.
enum class SymbolFont : uint8_t {
    None,
    Symbol,
    Wingdings,
};

// The symbol font a font name (any case) or a chosen family stands for.
SymbolFont symbol_font_named(std::string_view name);
inline SymbolFont symbol_font_of(FontFamily const& family)
{
    if (family.tag() == FontFamily::Tag::Symbol)
        return SymbolFont::Symbol;
    return family.is_wingdings() ? SymbolFont::Wingdings : SymbolFont::None;
}

// The character a symbol font's character stands for, as Windows draws text in such a font:
// its code is the character's low byte, for U+0020 to U+00FF and for the private-use U+F020
// to U+F0FF alike. Nothing for other characters, codes without one, and SymbolFont::None.
std::optional<char32_t> symbol_font_character(SymbolFont, char32_t);

// The text with every character `symbol_font_character` gives one for replaced by it.
std::string map_symbol_font_text(SymbolFont, std::string_view);

}
