#include "rendering/text/RunStyle.h"

#include "rendering/text/CoverageCurve.h"
#include "stdx/ColorContrast.h"

namespace quarvel::rendering {

namespace {

enum class UnderlineCode : uint8_t {
    Single = 0,
    Double = 2,
};

Stroke stroke_if(bool drawn, stdx::Color color)
{
    return drawn ? Stroke { 1.0f, color } : Stroke {};
}

constexpr stdx::Color automatic_black { 0, 0, 0, 255 };
constexpr stdx::Color automatic_white { 255, 255, 255, 255 };

// A fill dark enough that text in the automatic colour turns white on it.
bool is_dark_fill(stdx::Color fill)
{
    return 299 * fill.r + 587 * fill.g + 114 * fill.b < 128 * 1000;
}

}

RunStyle RunStyle::plain(std::string text, float points_per_unit)
{
    RunStyle style;
    style.font_size = 10.0f / points_per_unit;
    style.text = std::move(text);
    return style;
}

RunFormat RunStyle::to_format(DarkMode mode) const
{
    // The automatic colour: the page's (white text in dark mode), but on a solid fill black or
    // white, whichever reads on it, as Word draws it.
    bool const dark_page = mode == DarkMode::On;
    bool const solid_fill = background && background->a == 0xff;
    bool const dark = solid_fill ? is_dark_fill(*background) : dark_page;
    stdx::Color const default_color = dark ? automatic_white : automatic_black;
    stdx::Color c = color.value_or(default_color);
    if (c == automatic_black)
        c = default_color;
    // On the dark page, text the page would hide is lightened for display; the document's
    // colour stays as it is. Text on its own solid shading or highlight is read against that.
    else if (dark_page)
        c = stdx::readable_text_color(c, solid_fill ? *background : dark_page_color);
    // Bold text that had to use a regular face is told apart by its shade.
    if (bold && c == default_color && font_family.display_name().find("bold") == std::string_view::npos)
        c = dark ? stdx::Color { 0xa0, 0xa0, 0xa0, 0xff } : stdx::Color { 0x14, 0x14, 0x14, 0xff };

    return RunFormat {
        font_family,
        font_size,
        std::nullopt,
        stroke_if(underline == static_cast<uint8_t>(UnderlineCode::Single), c),
        stroke_if(underline == static_cast<uint8_t>(UnderlineCode::Double), c),
        stroke_if(strikethrough, c),
        stroke_if(double_strikethrough, c),
        c,
        background.value_or(stdx::Color {}),
        italic,
        bold,
        small_caps,
        page_field,
        vertical_align,
        glyph_kind,
        label_alignment,
        kerning_from && font_size >= *kerning_from,
        false,
        font_family.is_symbolic(),
    };
}

}
