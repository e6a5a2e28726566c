#pragma once

#include "docx/core/Kind.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Spacing.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::app {

// What the paragraph dialog shows of paragraph properties and how its widgets change them,
// apart from the toolkit. Lengths are in twips (a twentieth of a point), auto line spacing in
// 240ths of a line.

enum class LineSpacingKind : uint8_t {
    Single,
    OnePointFive,
    Double,
    AtLeast,
    Exactly,
    Multiple,
};
inline constexpr LineSpacingKind line_spacing_kinds[] = { LineSpacingKind::Single, LineSpacingKind::OnePointFive, LineSpacingKind::Double,
    LineSpacingKind::AtLeast, LineSpacingKind::Exactly, LineSpacingKind::Multiple };

enum class SpecialIndentKind : uint8_t {
    None,
    FirstLine,
    Hanging,
};
inline constexpr SpecialIndentKind special_indent_kinds[] = { SpecialIndentKind::None, SpecialIndentKind::FirstLine, SpecialIndentKind::Hanging };

enum class AlignmentKind : uint8_t {
    Justified,
    Centered,
    Distribute,
    Start,
    End,
    Left,
    Right,
};
// The alignments the picker offers, in its order.
inline constexpr AlignmentKind offered_alignments[] = { AlignmentKind::Left, AlignmentKind::Centered, AlignmentKind::Right, AlignmentKind::Justified };

// A label: a translation key, or a word shown as it stands.
struct KindLabel {
    std::string_view text;
    bool translated { true };
};

KindLabel line_spacing_kind_label(LineSpacingKind);
KindLabel special_indent_kind_label(SpecialIndentKind);
KindLabel alignment_kind_label(AlignmentKind);

// The kind a spacing shows: Multiple once the user picked it, else by its rule and line (auto
// 240, 360 and 480 are Single, OnePointFive and Double, any other auto line Multiple). A
// spacing without a rule is auto, one without a line (or no spacing) Single.
LineSpacingKind line_spacing_kind(docx::Spacing const*, bool multiple_picked);
// FirstLine when the indentation has a first line, else Hanging when it has a hanging one.
SpecialIndentKind special_indent_kind(docx::Ind const*);
// From w:jc; values the picker does not offer show Left, except start, end and distribute.
AlignmentKind alignment_kind(docx::PPr const&);

// The value the At field shows for a kind: nothing for the three fixed kinds; lines for
// Multiple, twips for AtLeast and Exactly (0 without a line).
struct AtValue {
    enum class Unit : uint8_t {
        None,
        Lines, // `value` in 240ths of a line
        Twips,
    };
    Unit unit { Unit::None };
    int32_t value { 0 };
};
AtValue line_spacing_at(docx::Spacing const*, LineSpacingKind);

// The widgets' changes. Each writes only the value it names; a record the paragraph lacks is
// made first.
void set_alignment(docx::PPr&, AlignmentKind);
void set_style(docx::PPr&, std::string_view style_id);
// Before and after, left and right: nothing removes the value.
void set_spacing_before(docx::PPr&, std::optional<uint32_t> twips);
void set_spacing_after(docx::PPr&, std::optional<uint32_t> twips);
void set_indent_left(docx::PPr&, std::optional<int32_t> twips);
void set_indent_right(docx::PPr&, std::optional<int32_t> twips);
// The special indent: first line and hanging both removed, then the kind's one set to `by`.
void set_special_indent(docx::PPr&, SpecialIndentKind, int32_t by);
// The line-spacing picker: the kind's rule with a line it can show. The fixed kinds store
// their line; AtLeast and Exactly keep a line in points when there was one and take 12 points
// otherwise; Multiple keeps an auto line and takes one line otherwise (a line of 0 would hide
// the paragraph's text).
void choose_line_spacing(docx::PPr&, LineSpacingKind);
// The At field: a line in twips for AtLeast and Exactly, in 240ths for Multiple; false (and
// nothing changed) for a fixed kind or a line that would hide the text (0 or less, except
// AtLeast).
bool set_line_spacing_at(docx::PPr&, LineSpacingKind, int32_t line);

// The number fields: the text each shows, and what a typed text does. Lengths show in points
// (twips over 20, as the shortest decimal: 1134 shows 56.7), auto lines in lines (240ths over
// 240: 276 shows 1.15); typed decimals are rounded to the nearest twip or 240th. Text that does
// not read changes nothing. Emptied, Before, After, Left and Right lose their value, By stores
// 0 and At keeps its line.
enum class NumberSlot : uint8_t {
    SpacingBefore,
    SpacingAfter,
    IndentLeft,
    IndentRight,
    SpecialIndentBy,
    LineSpacingAt,
};
// 0 for a spacing or indent the paragraph lacks (Before, After, Left, Right); empty for By
// without a special indent and for At under the three fixed kinds.
std::string number_slot_text(docx::PPr const&, NumberSlot, bool multiple_picked);
// True when the properties changed.
bool type_number_slot(docx::PPr&, NumberSlot, std::string_view text, bool multiple_picked);

// The pagination and contextual-spacing boxes: checked when the toggle is on; widow control
// also when absent.
bool toggle_checked(docx::PPr const&, docx::Kind);
// A click stores "on" or "off".
void set_toggle(docx::PPr&, docx::Kind, bool on);

}
