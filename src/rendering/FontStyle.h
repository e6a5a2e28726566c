#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel::rendering {

// The four faces of a font family, as the font dialog offers them.
enum class FontStyle : uint8_t {
    Regular = 0,
    Bold = 1,
    Italic = 2,
    BoldItalic = 3,
};

// The translation key of a style's label ("rpr.regular", ...).
constexpr std::string_view font_style_key(FontStyle style)
{
    switch (style) {
    case FontStyle::Regular:
        return "rpr.regular";
    case FontStyle::Bold:
        return "rpr.bold";
    case FontStyle::Italic:
        return "rpr.italic";
    case FontStyle::BoldItalic:
        return "rpr.bold_italic";
    }
    return "rpr.regular";
}

}
