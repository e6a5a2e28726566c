#pragma once

#include "rendering/FontStyle.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel::rendering {

// The font files embedded in the program (fonts/BuiltinFontFiles.def).
enum class BuiltinFontFile : uint8_t {
#define QUARVEL_FONT_FILE(identifier, file_name) identifier,
#include "rendering/fonts/BuiltinFontFiles.def"
#undef QUARVEL_FONT_FILE
};

struct BuiltinFont {
    std::string_view name; // lower case
    BuiltinFontFile file;
    std::string_view family;
    FontStyle style;
};

// The bytes of an embedded font file; they live as long as the program.
std::span<uint8_t const> builtin_font_data(BuiltinFontFile file);
std::string_view builtin_font_file_name(BuiltinFontFile file);

// The stand-ins for common Office fonts and the built-in files' own names, in table order
// (fonts/BuiltinFontTable.def).
std::span<BuiltinFont const> builtin_fonts();

}
