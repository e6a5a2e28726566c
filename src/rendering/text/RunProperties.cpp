#include "rendering/RecordValues.h"
#include "rendering/text/CaseMapping.h"
#include "rendering/text/FontChoice.h"
#include "rendering/text/RunStyle.h"

#include <array>
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/Shd.h"

namespace quarvel::rendering {

namespace {

// The properties of a w:rPr that layout reads, found in one pass (the later of two wins).
struct RunProperties {
    docx::B const* b { nullptr };
    docx::I const* i { nullptr };
    docx::Strike const* strike { nullptr };
    docx::Dstrike const* dstrike { nullptr };
    docx::U const* u { nullptr };
    docx::RFonts const* r_fonts { nullptr };
    docx::Sz const* sz { nullptr };
    docx::Caps const* caps { nullptr };
    docx::Color const* color { nullptr };
    docx::Shd const* shd { nullptr };
    docx::Highlight const* highlight { nullptr };
    docx::VertAlign const* vert_align { nullptr };
    docx::SmallCaps const* small_caps { nullptr };
    docx::Kern const* kern { nullptr };

    explicit RunProperties(docx::RPr const& properties)
    {
        for (auto const& child : properties.children)
            take(child);
    }

    template<typename Record>
    void take_as(docx::Element const& child, Record const*& slot)
    {
        slot = child.as<Record>();
    }

    void take(docx::Element const& child)
    {
        using docx::Kind;
        switch (child.kind()) {
        case Kind::B: return take_as(child, b);
        case Kind::I: return take_as(child, i);
        case Kind::Strike: return take_as(child, strike);
        case Kind::Dstrike: return take_as(child, dstrike);
        case Kind::U: return take_as(child, u);
        case Kind::RFonts: return take_as(child, r_fonts);
        case Kind::Sz: return take_as(child, sz);
        case Kind::Caps: return take_as(child, caps);
        case Kind::Color: return take_as(child, color);
        case Kind::Shd: return take_as(child, shd);
        case Kind::Highlight: return take_as(child, highlight);
        case Kind::VertAlign: return take_as(child, vert_align);
        case Kind::SmallCaps: return take_as(child, small_caps);
        case Kind::Kern: return take_as(child, kern);
        default: return;
        }
    }
};

constexpr uint8_t underline_none = 17;

// The highlight colours by w:val, painted solid behind the text as Word paints them.
constexpr std::array<stdx::Color, 16> highlight_colors = { {
    stdx::Color { 0x00, 0x00, 0x00, 0xff }, // black
    stdx::Color { 0x00, 0x00, 0xff, 0xff }, // blue
    stdx::Color { 0x00, 0xff, 0xff, 0xff }, // cyan
    stdx::Color { 0x00, 0xff, 0x00, 0xff }, // green
    stdx::Color { 0xff, 0x00, 0xff, 0xff }, // magenta
    stdx::Color { 0xff, 0x00, 0x00, 0xff }, // red
    stdx::Color { 0xff, 0xff, 0x00, 0xff }, // yellow
    stdx::Color { 0xff, 0xff, 0xff, 0xff }, // white
    stdx::Color { 0x00, 0x00, 0x80, 0xff }, // darkBlue
    stdx::Color { 0x00, 0x80, 0x80, 0xff }, // darkCyan
    stdx::Color { 0x00, 0x80, 0x00, 0xff }, // darkGreen
    stdx::Color { 0x80, 0x00, 0x80, 0xff }, // darkMagenta
    stdx::Color { 0x80, 0x00, 0x00, 0xff }, // darkRed
    stdx::Color { 0x80, 0x80, 0x00, 0xff }, // darkYellow
    stdx::Color { 0x80, 0x80, 0x80, 0xff }, // darkGray
    stdx::Color { 0xc0, 0xc0, 0xc0, 0xff }, // lightGray
} };

// The fill of a shading that is drawn: a colour fill under the pattern nil, clear or solid
// (an absent or unknown pattern counts as nil).
std::optional<stdx::Color> shading_fill(docx::Shd const& shading)
{
    auto pattern = values::attribute(shading.val).value_or(docx::ST_Shd::Nil);
    if (pattern != docx::ST_Shd::Nil && pattern != docx::ST_Shd::Clear && pattern != docx::ST_Shd::Solid)
        return std::nullopt;
    return values::colour(shading.fill);
}

}

void RunStyle::apply_run_properties(docx::RPr const* rpr, FontChooser& fonts)
{
    if (apply_run_properties(text, rpr, fonts) == Capitals::Upper)
        text = upper_case(text);
}

RunStyle::Capitals RunStyle::apply_run_properties(std::string_view run_text, docx::RPr const* rpr, FontChooser& fonts)
{
    if (!rpr)
        return Capitals::Keep;
    RunProperties properties(*rpr);
    italic = values::is_on(properties.i);
    bold = values::is_on(properties.b);
    strikethrough = values::is_on(properties.strike);
    double_strikethrough = values::is_on(properties.dstrike);
    if (values::has_val(properties.u)) {
        auto code = values::val(properties.u);
        underline = code ? static_cast<uint8_t>(*code) : underline_none;
    }

    if (properties.r_fonts) {
        auto name = script_font_name_view(run_text, properties.r_fonts, fonts.theme());
        std::optional<FontFamily> family;
        // East Asian text takes a face that covers its language.
        bool const east_asian = text_script_slot(run_text) == ScriptSlot::EastAsia;
        if (name.stored && name.text.find('&') != std::string_view::npos)
            family = east_asian ? fonts.east_asian_family(values::plain(name.text), bold, italic, run_text) : fonts.family(values::plain(name.text), bold, italic);
        else
            family = east_asian ? fonts.east_asian_family(name.text, bold, italic, run_text) : fonts.family(name.text, bold, italic);
        if (family)
            font_family = std::move(*family);
    }
    if (auto half_points = values::val(properties.sz))
        font_size = static_cast<float>(*half_points) / (2.0f * fonts.points_per_unit());
    // Text is kerned only from the size w:kern gives; without it, not at all.
    if (properties.kern) {
        auto half_points = values::val(properties.kern);
        kerning_from = half_points ? std::optional(static_cast<float>(*half_points) / (2.0f * fonts.points_per_unit())) : std::nullopt;
    }

    if (auto value = values::val(properties.color)) {
        if (auto run_color = values::colour(*value))
            color = run_color;
    }
    if (properties.shd) {
        if (auto fill = shading_fill(*properties.shd))
            background = fill;
    }
    if (auto word = values::val(properties.highlight); word && static_cast<size_t>(*word) < highlight_colors.size())
        background = highlight_colors[static_cast<size_t>(*word)];
    if (properties.vert_align) {
        auto alignment = values::val(properties.vert_align).value_or(docx::ST_VerticalAlignRun::Baseline);
        vertical_align = alignment == docx::ST_VerticalAlignRun::Superscript ? 1 : alignment == docx::ST_VerticalAlignRun::Subscript ? 2 : 0;
    }
    if (auto on = values::toggle(properties.small_caps))
        small_caps = *on;
    return values::is_on(properties.caps) ? Capitals::Upper : Capitals::Keep;
}

}
