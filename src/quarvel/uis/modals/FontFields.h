#pragma once

#include "docx/core/Kind.h"
#include "docx/elements/run/RPr.h"
#include "rendering/FontStyle.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::rendering {
class ThemeFonts;
}

namespace quarvel::app {

// What the font dialog shows of run properties and how its widgets change them, apart from
// the toolkit.

// Regular, Bold, Italic or BoldItalic by w:b and w:i.
rendering::FontStyle font_style(docx::RPr const&);
// The style picker: w:b bare for the bold styles, else "off"; w:i "on" for the italic ones,
// else "off". A toggle already in the chosen state is left as written.
void set_font_style(docx::RPr&, rendering::FontStyle);

enum class UnderlineChoice : uint8_t {
    None,
    Single,
    Double,
    // Any other style: shown, not offered.
    Other,
};
inline constexpr UnderlineChoice offered_underlines[] = { UnderlineChoice::None, UnderlineChoice::Single, UnderlineChoice::Double };

UnderlineChoice underline_choice(docx::RPr const&);
// "rpr.underline.none", "rpr.underline.single", "rpr.underline.double", or "other" (no text of
// its own: shown as the word).
std::string_view underline_choice_key(UnderlineChoice);
// A new style for w:u: its value changes, its colour attributes stay.
void set_underline(docx::RPr&, UnderlineChoice);

// The name the family picker shows: the Latin font (or its theme font) of w:rFonts as plain
// text, "Times New Roman" without one.
std::string current_font_name(docx::RPr const&, rendering::ThemeFonts const&);
// The entry of `names` equal to `name` in lower case (the first one); nothing when none is.
std::optional<size_t> listed_font(std::span<std::string const> names, std::string_view name);
// A chosen family: w:ascii and w:hAnsi take the name and lose their theme fonts; the East
// Asian and complex-script fonts and the hint stay.
void set_font_family(docx::RPr&, std::string_view plain_name);

// The size in points as the field shows it: half points as a decimal (21 is 10.5); nothing
// without w:sz.
std::optional<double> font_size_points(docx::RPr const&);
// A typed size in half points; a size of 0 (which hides the text) changes nothing.
void set_font_size(docx::RPr&, uint64_t half_points);
// The size field: its text ("10.5"; empty without w:sz), and what a typed text does: points
// with an optional fraction, rounded to the half point. Empty or unreadable text, or 0,
// leaves w:sz as it is. True when the properties changed.
std::string font_size_text(docx::RPr const&);
bool type_font_size(docx::RPr&, std::string_view text);

// The effects: strike, double strike, small caps, caps and hidden are checked when on; a click
// stores "on" or "off".
bool effect_checked(docx::RPr const&, docx::Kind);
void set_effect(docx::RPr&, docx::Kind, bool on);

// Superscript and subscript share w:vertAlign: checking one stores it, unchecking stores
// baseline.
enum class Script : uint8_t {
    Superscript,
    Subscript,
};
bool script_checked(docx::RPr const&, Script);
void set_script(docx::RPr&, Script, bool on);

}
