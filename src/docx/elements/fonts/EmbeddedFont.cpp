#include "docx/elements/fonts/EmbeddedFont.h"

namespace quarvel::docx {

std::optional<OnOff> EmbeddedFont::subsetted() const
{
    auto text = attribute("w:subsetted");
    if (!text)
        return std::nullopt;
    return OnOff::parse(*text);
}

std::string_view EmbeddedFont::name_suffix(FaceStyle style)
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

}
