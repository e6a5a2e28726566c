#include "docx/elements/fonts/Font.h"

namespace quarvel::docx {

std::string_view face_name_suffix(FaceStyle style)
{
    switch (style) {
    case FaceStyle::Regular:
        return "";
    case FaceStyle::Bold:
        return " bold";
    case FaceStyle::Italic:
        return " italic";
    case FaceStyle::BoldItalic:
        return " bold italic";
    }
    return "";
}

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
