/*
 * Gives access to font files linked into the program as byte ranges, and to the table of font
 * names that refer to them. Both tables are built from .def lists at compile time, and the lookups
 * return views of static storage without copying.
 */
#include "rendering/fonts/BuiltinFonts.h"

#include <array>

#define QUARVEL_FONT_FILE(identifier, file_name)                   \
    extern "C" uint8_t const quarvel_font_##identifier##_start[]; \
    extern "C" uint8_t const quarvel_font_##identifier##_end[];
#include "rendering/fonts/BuiltinFontFiles.def"
#undef QUARVEL_FONT_FILE

namespace quarvel::rendering {

namespace {

struct EmbeddedFile {
    uint8_t const* start;
    uint8_t const* end;
    std::string_view file_name;
};

// The same list makes the BuiltinFontFile enumerators, so an enumerator's value is its index here.
// Building either from another list or order would return the wrong file.
constexpr EmbeddedFile embedded_files[] = {
#define QUARVEL_FONT_FILE(identifier, file_name) { quarvel_font_##identifier##_start, quarvel_font_##identifier##_end, file_name },
#include "rendering/fonts/BuiltinFontFiles.def"
#undef QUARVEL_FONT_FILE
};

constexpr BuiltinFont builtin_table[] = {
#define QUARVEL_BUILTIN_FONT(name, file, family, style) { name, BuiltinFontFile::file, family, FontStyle::style },
#include "rendering/fonts/BuiltinFontTable.def"
#undef QUARVEL_BUILTIN_FONT
};

}

std::span<uint8_t const> builtin_font_data(BuiltinFontFile file)
{
    auto const& entry = embedded_files[static_cast<size_t>(file)];
    return { entry.start, static_cast<size_t>(entry.end - entry.start) };
}

std::string_view builtin_font_file_name(BuiltinFontFile file)
{
    return embedded_files[static_cast<size_t>(file)].file_name;
}

std::span<BuiltinFont const> builtin_fonts()
{
    return builtin_table;
}

}
