#pragma once

#include "rendering/fonts/FontFamily.h"
#include "rendering/text/CoverageCurve.h"
#include "rendering/text/RunFormat.h"
#include "stdx/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::docx {
struct RPr;
}

namespace quarvel::rendering {

class FontChooser;

// A piece of text with the formatting its run gives it, before it becomes a RunFormat.
struct RunStyle {
    FontFamily font_family { FontFamily::noto() };
    float font_size { 0 }; // layout units; producers start from `plain`
    std::string text;
    std::optional<stdx::Color> color;
    std::optional<stdx::Color> background;
    bool italic { false };
    bool bold { false };
    bool small_caps { false };
    bool strikethrough { false };
    bool double_strikethrough { false };
    bool page_field { false };
    uint8_t vertical_align { 0 }; // 0 baseline, 1 superscript, 2 subscript
    uint8_t glyph_kind { 0 };     // GlyphKind
    uint8_t underline { 17 };     // w:u code; 17 is none
    uint8_t label_alignment { 0 }; // LabelAlignment of a list label
    // The least font size (layout units) whose pairs are kerned (w:kern); none: no kerning.
    std::optional<float> kerning_from;

    // The style every producer starts from: `Noto` at 10 points, no colours, no flags.
    static RunStyle plain(std::string text, float points_per_unit);

    // Applies a run's properties (nothing without them): the toggles (an absent w:b or w:i
    // clears bold or italic), the underline, the font chosen by name for the text's first
    // character, the size, kerning, capitals, colour, shading, highlight, vertical alignment
    // and small capitals.
    void apply_run_properties(docx::RPr const*, FontChooser&);
    // The same for a style whose text is `text`, kept apart (the font is chosen by its first
    // character); answers whether the text is to be upper-cased (w:caps).
    enum class Capitals : uint8_t {
        Keep,
        Upper,
    };
    Capitals apply_run_properties(std::string_view text, docx::RPr const*, FontChooser&);

    // The text format on a page of the display mode: the automatic colour (black, white in
    // dark mode or on a dark solid fill) for no colour and for opaque black; in dark mode other
    // colours as shown on the dark page (stdx::readable_text_color against the page, or against
    // the run's own opaque shading or highlight): dark colours come out light; bold in a
    // regular face drawn a shade lighter; underlines and strikes in the text colour.
    RunFormat to_format(DarkMode) const;

    bool operator==(RunStyle const&) const = default;
};

// The page's colour in dark mode.
inline constexpr stdx::Color dark_page_color { 26, 26, 26, 255 };

// Generated text (list labels, note references, field results) is drawn in this colour.
inline constexpr stdx::Color reference_color { 0xe3, 0x3d, 0x94, 0xff };

}
