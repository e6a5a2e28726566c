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
    std::string mapped;
    mapped.reserve(text.size());
    size_t offset = 0;
    while (offset < text.size()) {
        auto decoded = stdx::decode_utf8(text, offset);
        if (!decoded) {
            mapped.push_back(text[offset++]);
            continue;
        }
        if (auto symbol = symbol_to_unicode(decoded->code_point))
            stdx::append_utf8(mapped, *symbol);
        else
            mapped.append(text.substr(offset, decoded->length));
        offset += decoded->length;
    }
    return mapped;
}

}
