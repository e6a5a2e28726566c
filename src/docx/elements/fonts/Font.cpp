#include "docx/elements/fonts/Font.h"

#include <array>

namespace quarvel::docx {

static constexpr std::array<std::string_view, 11> font_sequence = {
    "w:altName", "w:panose1", "w:charset", "w:family", "w:notTrueType", "w:pitch", "w:sig",
    "w:embedRegular", "w:embedBold", "w:embedItalic", "w:embedBoldItalic"
};

ChildSequence Font::sequence()
{
    return font_sequence;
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
