/*
 * Reads and writes w:sym from a two-row table, the font name copied unchanged and the code parsed
 * by read_short_hex.
 */
#include "docx/elements/run/Sym.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

static std::string read_font(std::string_view text)
{
    return std::string(text);
}

#define QUARVEL_SYM_ATTRIBUTES(X)          \
    X("w:font", font, read_font)           \
    X("w:char", char_code, read_short_hex)

QUARVEL_DEFINE_TYPED_LEAF(Sym, "w:sym", QUARVEL_SYM_ATTRIBUTES)

}
