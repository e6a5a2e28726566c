/*
 * Defines how w:rFonts is read and written from a single table of its attributes: an attribute
 * named there goes to its field through the row's reader, and any other is kept and written after
 * the typed ones.
 */
#include "docx/elements/run/RFonts.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

static std::string read_name(std::string_view text)
{
    return std::string(text);
}

// Row order is the order of writing, so w:hint comes first wherever it stood in the tag read.
#define QUARVEL_RFONTS_ATTRIBUTES(X)                            \
    X("w:hint", hint, read_word<ST_Hint>)                       \
    X("w:ascii", ascii, read_name)                              \
    X("w:hAnsi", h_ansi, read_name)                             \
    X("w:eastAsia", east_asia, read_name)                       \
    X("w:cs", cs, read_name)                                    \
    X("w:asciiTheme", ascii_theme, read_word<ST_Theme>)         \
    X("w:hAnsiTheme", h_ansi_theme, read_word<ST_Theme>)        \
    X("w:eastAsiaTheme", east_asia_theme, read_word<ST_Theme>)  \
    X("w:cstheme", cs_theme, read_word<ST_Theme>)

QUARVEL_DEFINE_TYPED_LEAF(RFonts, "w:rFonts", QUARVEL_RFONTS_ATTRIBUTES)

RFonts RFonts::with_ascii(std::string name) const
{
    RFonts fonts = *this;
    fonts.ascii = std::move(name);
    return fonts;
}

}
