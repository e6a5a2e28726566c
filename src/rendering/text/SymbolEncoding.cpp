#include "rendering/text/SymbolEncoding.h"

#include "stdx/Utf8.h"

#include <array>

namespace quarvel::rendering {

namespace {

constexpr std::array<char16_t, 256> make_table()
{
    std::array<char16_t, 256> table {};
#define QUARVEL_SYMBOL(code, character) table[code] = character;
#include "rendering/text/SymbolEncoding.def"
#undef QUARVEL_SYMBOL
    return table;
}

constexpr auto symbol_table = make_table();

constexpr std::array<char16_t, 256> make_wingdings_table()
{
    std::array<char16_t, 256> table {};
#define QUARVEL_WINGDINGS(code, character) table[code] = character;
#include "rendering/text/WingdingsEncoding.def"
#undef QUARVEL_WINGDINGS
    return table;
}

constexpr auto wingdings_table = make_wingdings_table();

// The text with each character the mapping gives one for replaced; bytes that are not UTF-8
// stay as they are.
template<typename Mapping>
std::string mapped_text(std::string_view text, Mapping&& mapping)
{
    std::string mapped;
    mapped.reserve(text.size());
    size_t offset = 0;
    while (offset < text.size()) {
        auto decoded = stdx::decode_utf8(text, offset);
        if (!decoded) {
            mapped.push_back(text[offset++]);
            continue;
        }
        if (auto character = mapping(decoded->code_point))
            stdx::append_utf8(mapped, *character);
        else
            mapped.append(text.substr(offset, decoded->length));
        offset += decoded->length;
    }
    return mapped;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

}

std::optional<char32_t> symbol_to_unicode(char32_t character)
{
    if (character < 0xF020 || character > 0xF0FE)
        return std::nullopt;
    char16_t mapped = symbol_table[character - 0xF000];
    if (mapped == 0)
        return std::nullopt;
    return mapped;
}

std::string map_symbol_text(std::string_view text)
{
    return mapped_text(text, symbol_to_unicode);
}

SymbolFont symbol_font_named(std::string_view name)
{
    if (equals_ignoring_case(name, "symbol"))
        return SymbolFont::Symbol;
    if (equals_ignoring_case(name, "wingdings"))
        return SymbolFont::Wingdings;
    return SymbolFont::None;
}

std::optional<char32_t> symbol_font_character(SymbolFont font, char32_t character)
{
    if (font == SymbolFont::None || character < 0x20 || (character > 0xFF && (character < 0xF020 || character > 0xF0FF)))
        return std::nullopt;
    char16_t const mapped = (font == SymbolFont::Symbol ? symbol_table : wingdings_table)[character & 0xFF];
    if (mapped == 0)
        return std::nullopt;
    return mapped;
}

std::string map_symbol_font_text(SymbolFont font, std::string_view text)
{
    return mapped_text(text, [font](char32_t character) { return symbol_font_character(font, character); });
}

}
