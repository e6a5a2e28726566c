#pragma once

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

}
