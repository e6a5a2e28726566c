/*
 * Reads and writes single formatting choices in a docx::RPr for the font dialog's controls. The
 * functions come mostly in pairs, a reader that turns the stored elements into what a control
 * shows and a writer that stores the user's choice, and they keep no state beyond the run
 * properties passed in. Readers treat a missing element as off, none or empty. Writers that switch
 * something off store an explicit value instead of removing the element, because in
 * WordprocessingML a missing element lets a style's formatting through.
 */
#include "quarvel/uis/modals/FontFields.h"

#include "cursor/ModelValues.h"
#include "docx/core/Attribute.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/run/RFonts.h"
#include "document/LoweredText.h"
#include "quarvel/uis/modals/NumberField.h"
#include "rendering/text/FontChoice.h"
#include "stdx/AsciiCase.h"

#include <algorithm>

namespace quarvel::app {

namespace {

// If the toggle occurs more than once, the last one decides.
bool is_on(docx::RPr const& properties, docx::Kind kind)
{
    auto const* toggle = docx::last_child(properties.children, kind);
    return toggle && cursor::values::toggle_is_on(*toggle);
}

// Sets a toggle unless it is already in that state.
void settle_toggle(docx::RPr& properties, docx::Kind kind, bool on, std::optional<bool> written)
{
    // Being off is not enough to skip the write: a missing toggle also reads as off, yet a style
    // could still turn it on. Choosing a regular style for text without a bold element therefore
    // writes an explicit false.
    if (is_on(properties, kind) == on && docx::last_child(properties.children, kind))
        return;
    properties.set_child(cursor::values::toggle(kind, written));
}

}

rendering::FontStyle font_style(docx::RPr const& properties)
{
    // Bold adds 1 and italic adds 2, so text with both gives 3. The style picker relies on the
    // same numbering.
    int const kind = (is_on(properties, docx::Kind::B) ? 1 : 0) + (is_on(properties, docx::Kind::I) ? 2 : 0);
    return static_cast<rendering::FontStyle>(kind);
}

void set_font_style(docx::RPr& properties, rendering::FontStyle style)
{
    bool const bold = style == rendering::FontStyle::Bold || style == rendering::FontStyle::BoldItalic;
    bool const italic = style == rendering::FontStyle::Italic || style == rendering::FontStyle::BoldItalic;
    // Bold is switched on by an element without a value, which the format reads as on; italic gets
    // an explicit true or false.
    settle_toggle(properties, docx::Kind::B, bold, bold ? std::nullopt : std::optional(false));
    settle_toggle(properties, docx::Kind::I, italic, italic);
}

UnderlineChoice underline_choice(docx::RPr const& properties)
{
    auto const* underline = properties.u();
    auto value = underline ? underline->val.value() : std::nullopt;
    // An underline element that carries no value counts as no underline.
    if (!value)
        return UnderlineChoice::None;
    switch (*value) {
    case docx::ST_Underline::None:
        return UnderlineChoice::None;
    case docx::ST_Underline::Single:
        return UnderlineChoice::Single;
    case docx::ST_Underline::Double:
        return UnderlineChoice::Double;
    default:
        return UnderlineChoice::Other;
    }
}

std::string_view underline_choice_key(UnderlineChoice choice)
{
    switch (choice) {
    case UnderlineChoice::None:
        return "rpr.underline.none";
    case UnderlineChoice::Single:
        return "rpr.underline.single";
    case UnderlineChoice::Double:
        return "rpr.underline.double";
    case UnderlineChoice::Other:
        break;
    }
    return "other";
}

// Other names no particular underline, so it returns before ensure and leaves the existing element
// alone. The remaining choices set just the value, so this code does not touch an underline
// colour.
void set_underline(docx::RPr& properties, UnderlineChoice choice)
{
    docx::ST_Underline value = docx::ST_Underline::None;
    if (choice == UnderlineChoice::Single)
        value = docx::ST_Underline::Single;
    else if (choice == UnderlineChoice::Double)
        value = docx::ST_Underline::Double;
    else if (choice == UnderlineChoice::Other)
        return;
    properties.ensure<docx::U>().val.set(value);
}

std::string current_font_name(docx::RPr const& properties, rendering::ThemeFonts const& theme)
{
    return rendering::script_font_name("", properties.r_fonts(), theme);
}

std::optional<size_t> listed_font(std::span<std::string const> names, std::string_view name)
{
    // Drawn every frame: ASCII names (nearly all) are compared in place, others lower-cased.
    auto is_ascii = [](std::string_view text) { return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }); };
    // An empty name counts as ASCII too. If either side has a non-ASCII character, both are
    // lower-cased in full.
    bool const ascii = is_ascii(name);
    std::optional<std::string> wanted;
    for (size_t i = 0; i < names.size(); ++i) {
        if (ascii && is_ascii(names[i])) {
            if (stdx::equals_ignoring_ascii_case(names[i], name))
                return i;
            continue;
        }
        // The wanted name is lower-cased at most once, when the first comparison needs it.
        if (!wanted)
            wanted = document::LoweredText::of(name).text();
        if (document::LoweredText::of(names[i]).text() == *wanted)
            return i;
    }
    return std::nullopt;
}

void set_font_family(docx::RPr& properties, std::string_view plain_name)
{
    // The attribute holds escaped text, so a plain name containing an ampersand must be converted
    // first.
    std::string const stored = docx::escaped_attribute_value(plain_name);
    auto& fonts = properties.ensure<docx::RFonts>();
    fonts.ascii.set(stored);
    fonts.h_ansi.set(stored);
    // A theme reference takes precedence over a font name in the same element, so leaving it would
    // hide the new name. East Asian and complex script fonts are not changed here.
    fonts.ascii_theme.reset();
    fonts.h_ansi_theme.reset();
}

std::optional<double> font_size_points(docx::RPr const& properties)
{
    auto const* size = properties.sz();
    auto value = size ? size->val.value() : std::nullopt;
    if (!value)
        return std::nullopt;
    // Sizes are stored in half-points: 23 gives 11.5.
    return static_cast<double>(value->value) / 2;
}

void set_font_size(docx::RPr& properties, uint64_t half_points)
{
    // Zero is no usable size and leaves the old one in place.
    if (half_points == 0)
        return;
    properties.set(docx::Sz::with_val(docx::HpsMeasure { half_points }));
}

std::string font_size_text(docx::RPr const& properties)
{
    auto const* size = properties.sz();
    auto const value = size ? size->val.value() : std::nullopt;
    if (!value)
        return {};
    // The cap keeps a huge unsigned size from turning negative in the signed conversion.
    return number_field_text(static_cast<int64_t>(std::min<uint64_t>(value->value, INT64_MAX)), NumberFormat::points_of_half_points());
}

// Returns true just when a new size was stored. Unreadable text, zero and negative numbers are
// refused, and so is the size already present: with 24 half-points stored, typing 12 writes
// nothing.
bool type_font_size(docx::RPr& properties, std::string_view text)
{
    auto const half_points = read_number_field(text, NumberFormat::points_of_half_points());
    if (!half_points || *half_points <= 0)
        return false;
    auto const* size = properties.sz();
    auto const before = size ? size->val.value() : std::nullopt;
    if (before && static_cast<int64_t>(before->value) == *half_points)
        return false;
    set_font_size(properties, static_cast<uint64_t>(*half_points));
    return true;
}

bool effect_checked(docx::RPr const& properties, docx::Kind kind)
{
    return is_on(properties, kind);
}

void set_effect(docx::RPr& properties, docx::Kind kind, bool on)
{
    properties.set_child(cursor::values::toggle(kind, on));
}

bool script_checked(docx::RPr const& properties, Script script)
{
    auto const* alignment = properties.vert_align();
    auto value = alignment ? alignment->val.value() : std::nullopt;
    // A missing alignment equals neither value, so both boxes are clear, as they are for baseline.
    return value == (script == Script::Superscript ? docx::ST_VerticalAlignRun::Superscript : docx::ST_VerticalAlignRun::Subscript);
}

void set_script(docx::RPr& properties, Script script, bool on)
{
    // Unticking either box stores baseline, whichever script was set before.
    auto value = docx::ST_VerticalAlignRun::Baseline;
    if (on)
        value = script == Script::Superscript ? docx::ST_VerticalAlignRun::Superscript : docx::ST_VerticalAlignRun::Subscript;
    properties.set(docx::VertAlign::with_val(value));
}

}
