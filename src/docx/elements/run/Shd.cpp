/*
 * Reads and writes w:shd from one attribute table, which pairs each name with its field and
 * reader.
 */
#include "docx/elements/run/Shd.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

// Writing follows the rows: a w:fill that stood first in the tag is still written after w:val and
// the pattern colour's attributes.
#define QUARVEL_SHD_ATTRIBUTES(X)                                   \
    X("w:val", val, read_word<ST_Shd>)                              \
    X("w:color", color, read_color)                                 \
    X("w:themeColor", theme_color, read_word<ST_ThemeColor>)        \
    X("w:themeTint", theme_tint, read_uchar_hex)                    \
    X("w:themeShade", theme_shade, read_uchar_hex)                  \
    X("w:fill", fill, read_color)                                   \
    X("w:themeFill", theme_fill, read_word<ST_ThemeColor>)          \
    X("w:themeFillTint", theme_fill_tint, read_uchar_hex)           \
    X("w:themeFillShade", theme_fill_shade, read_uchar_hex)

QUARVEL_DEFINE_TYPED_LEAF(Shd, "w:shd", QUARVEL_SHD_ATTRIBUTES)

}
