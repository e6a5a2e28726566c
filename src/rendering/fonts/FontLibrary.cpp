/*
 * Fills two maps used together: one gives a family's font names in the order to try, the other the
 * bytes under each name. The lists hold names, not bytes, so replacing a font also changes what
 * the families listing its name find.
 */
#include "rendering/fonts/FontLibrary.h"

#include "rendering/fonts/BuiltinFonts.h"

namespace quarvel::rendering {

namespace {

std::shared_ptr<FontBytes const> builtin_bytes(BuiltinFontFile file)
{
    // The bytes are borrowed, not copied, which holds because the built-in files live as long as
    // the program.
    return std::make_shared<FontBytes const>(FontBytes { std::make_shared<FontData const>(FontData::borrowed(builtin_font_data(file))), 0 });
}

}

std::vector<std::string> const& FontLibrary::fallback_names()
{
    static std::vector<std::string> const names { "noto", "noto sans symbols", "noto sans symbols 2" };
    return names;
}

FontLibrary FontLibrary::startup()
{
    FontLibrary library;
    library.font_bytes.emplace("noto", builtin_bytes(BuiltinFontFile::NotoSansRegular));
    library.font_bytes.emplace("noto sans symbols", builtin_bytes(BuiltinFontFile::NotoSansSymbolsRegular));
    library.font_bytes.emplace("noto sans symbols 2", builtin_bytes(BuiltinFontFile::NotoSansSymbols2Regular));
    library.families.emplace(FontFamily::noto(), fallback_names());
    // Symbol's characters in the faces that draw them at its size: Symbols 2 has a bullet as
    // large as Symbol's.
    library.families.emplace(FontFamily::symbol(), std::vector<std::string> { "noto sans symbols 2", "noto", "noto sans symbols" });
    library.families.emplace(FontFamily::named("Noto"), fallback_names());
    return library;
}

void FontLibrary::add_font(std::string const& lower_name, FontBytes bytes)
{
    font_bytes.insert_or_assign(lower_name, std::make_shared<FontBytes const>(std::move(bytes)));
    std::vector<std::string> names;
    names.reserve(4);
    // The font's own name goes first, so the fallbacks come after it: "abc" gives abc, noto, noto
    // sans symbols, noto sans symbols 2.
    names.push_back(lower_name);
    for (auto const& fallback : fallback_names())
        names.push_back(fallback);
    families.insert_or_assign(FontFamily::named(lower_name), std::move(names));
}

void FontLibrary::add_marks_font(FontBytes bytes)
{
    // No family is bound here, so the font is found by looking up marks_font in font_bytes and
    // does not join any fallback list.
    font_bytes.insert_or_assign(std::string(marks_font), std::make_shared<FontBytes const>(std::move(bytes)));
}

}
