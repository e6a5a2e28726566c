#include "docx/elements/fonts/Font.h"

#include <array>

namespace quarvel::docx {

EmbeddedFont const* Font::embedded(FaceStyle style) const
{
    switch (style) {
    case FaceStyle::Regular:
        return last<EmbedRegular>();
    case FaceStyle::Bold:
        return last<EmbedBold>();
    case FaceStyle::Italic:
        return last<EmbedItalic>();
    case FaceStyle::BoldItalic:
        return last<EmbedBoldItalic>();
    }
    return nullptr;
}

}
