#include "quarvel/uis/modals/ParagraphFields.h"

#include "cursor/ModelValues.h"
#include "docx/core/ShapeRecords.h"
#include "quarvel/uis/modals/NumberField.h"

#include <limits>

namespace quarvel::app {

namespace {

constexpr int32_t single_line = 240;
constexpr int32_t twelve_points = 240;

docx::Spacing& spacing_of(docx::PPr& properties)
{
    return properties.ensure<docx::Spacing>();
}

docx::Ind& indentation_of(docx::PPr& properties)
{
    return properties.ensure<docx::Ind>();
}

template<typename Measure>
std::optional<int64_t> stored_value(docx::Typed<Measure> const& field)
{
    auto value = field.value();
    return value ? std::optional<int64_t>(value->value) : std::nullopt;
}

NumberFormat slot_format(NumberSlot slot, AtValue::Unit at_unit)
{
    switch (slot) {
    case NumberSlot::SpacingBefore:
    case NumberSlot::SpacingAfter:
        return NumberFormat::points_of_twips();
    case NumberSlot::IndentLeft:
    case NumberSlot::IndentRight:
    case NumberSlot::SpecialIndentBy:
        return NumberFormat::signed_points_of_twips();
    case NumberSlot::LineSpacingAt:
        break;
    }
    if (at_unit == AtValue::Unit::Lines)
        return { 240, NumberSign::Unsigned, EmptyText::KeepsValue, 0, std::numeric_limits<int32_t>::max() };
    return { 20, NumberSign::Unsigned, EmptyText::KeepsValue, 0, std::numeric_limits<int32_t>::max() };
}

// The value a slot holds; nothing when absent.
std::optional<int64_t> slot_value(docx::PPr const& properties, NumberSlot slot, bool multiple_picked)
{
    auto const* spacing = properties.spacing();
    auto const* indentation = properties.ind();
    switch (slot) {
    case NumberSlot::SpacingBefore:
        return spacing ? stored_value(spacing->before) : std::nullopt;
    case NumberSlot::SpacingAfter:
        return spacing ? stored_value(spacing->after) : std::nullopt;
    case NumberSlot::IndentLeft:
        return indentation ? stored_value(indentation->left) : std::nullopt;
    case NumberSlot::IndentRight:
        return indentation ? stored_value(indentation->right) : std::nullopt;
    case NumberSlot::SpecialIndentBy:
        switch (special_indent_kind(indentation)) {
        case SpecialIndentKind::FirstLine:
            return stored_value(indentation->first_line).value_or(0);
        case SpecialIndentKind::Hanging:
            return stored_value(indentation->hanging).value_or(0);
        case SpecialIndentKind::None:
            return std::nullopt;
        }
        return std::nullopt;
    case NumberSlot::LineSpacingAt: {
        auto const at = line_spacing_at(spacing, line_spacing_kind(spacing, multiple_picked));
        return at.unit == AtValue::Unit::None ? std::nullopt : std::optional<int64_t>(at.value);
    }
    }
    return std::nullopt;
}

template<typename Measure, typename Integer>
void set_or_remove(docx::Typed<Measure>& field, std::optional<Integer> value)
{
    if (value)
        field.set(Measure { *value });
    else
        field.reset();
}

}

KindLabel line_spacing_kind_label(LineSpacingKind kind)
{
    switch (kind) {
    case LineSpacingKind::Single:
        return { "menus.formatting.paragraph.line_spacing.single" };
    case LineSpacingKind::OnePointFive:
        return { "menus.formatting.paragraph.line_spacing.one_point_five" };
    case LineSpacingKind::Double:
        return { "menus.formatting.paragraph.line_spacing.double" };
    case LineSpacingKind::AtLeast:
        return { "menus.formatting.paragraph.line_spacing.at_least" };
    case LineSpacingKind::Exactly:
        return { "menus.formatting.paragraph.line_spacing.exactly" };
    case LineSpacingKind::Multiple:
        return { "menus.formatting.paragraph.line_spacing.multiple" };
    }
    return { "menus.formatting.paragraph.line_spacing.single" };
}

KindLabel special_indent_kind_label(SpecialIndentKind kind)
{
    switch (kind) {
    case SpecialIndentKind::None:
        return { "menus.formatting.paragraph.indentation.special.none" };
    case SpecialIndentKind::FirstLine:
        return { "menus.formatting.paragraph.indentation.special.first_line" };
    case SpecialIndentKind::Hanging:
        return { "menus.formatting.paragraph.indentation.special.hanging" };
    }
    return { "menus.formatting.paragraph.indentation.special.none" };
}

KindLabel alignment_kind_label(AlignmentKind kind)
{
    switch (kind) {
    case AlignmentKind::Justified:
        return { "menus.formatting.paragraph.alignment.justified" };
    case AlignmentKind::Centered:
        return { "menus.formatting.paragraph.alignment.centered" };
    case AlignmentKind::Distribute:
        return { "distribute", false };
    case AlignmentKind::Start:
        return { "start", false };
    case AlignmentKind::End:
        return { "end", false };
    case AlignmentKind::Left:
        return { "menus.formatting.paragraph.alignment.left" };
    case AlignmentKind::Right:
        return { "menus.formatting.paragraph.alignment.right" };
    }
    return { "menus.formatting.paragraph.alignment.left" };
}

LineSpacingKind line_spacing_kind(docx::Spacing const* spacing, bool multiple_picked)
{
    if (multiple_picked)
        return LineSpacingKind::Multiple;
    // Without a rule the line is in 240ths of a line (the rule's default, auto); without a
    // line, single.
    auto rule = spacing ? spacing->line_rule.value() : std::nullopt;
    switch (rule.value_or(docx::ST_LineSpacingRule::Auto)) {
    case docx::ST_LineSpacingRule::AtLeast:
        return LineSpacingKind::AtLeast;
    case docx::ST_LineSpacingRule::Exact:
        return LineSpacingKind::Exactly;
    case docx::ST_LineSpacingRule::Auto:
        break;
    }
    auto line = spacing ? spacing->line.value() : std::nullopt;
    if (!line || line->value == 240)
        return LineSpacingKind::Single;
    if (line && line->value == 360)
        return LineSpacingKind::OnePointFive;
    if (line && line->value == 480)
        return LineSpacingKind::Double;
    return LineSpacingKind::Multiple;
}

SpecialIndentKind special_indent_kind(docx::Ind const* indentation)
{
    if (indentation && indentation->first_line.present())
        return SpecialIndentKind::FirstLine;
    if (indentation && indentation->hanging.present())
        return SpecialIndentKind::Hanging;
    return SpecialIndentKind::None;
}

AlignmentKind alignment_kind(docx::PPr const& properties)
{
    auto const* jc = properties.jc();
    auto value = jc ? jc->val.value() : std::nullopt;
    if (!value)
        return AlignmentKind::Left;
    switch (*value) {
    case docx::ST_Jc::Start:
        return AlignmentKind::Start;
    case docx::ST_Jc::Center:
        return AlignmentKind::Centered;
    case docx::ST_Jc::End:
        return AlignmentKind::End;
    case docx::ST_Jc::Both:
        return AlignmentKind::Justified;
    case docx::ST_Jc::Distribute:
        return AlignmentKind::Distribute;
    case docx::ST_Jc::Right:
        return AlignmentKind::Right;
    default:
        return AlignmentKind::Left;
    }
}

AtValue line_spacing_at(docx::Spacing const* spacing, LineSpacingKind kind)
{
    int32_t const line = spacing && spacing->line.value() ? spacing->line.value()->value : 0;
    switch (kind) {
    case LineSpacingKind::AtLeast:
    case LineSpacingKind::Exactly:
        return { AtValue::Unit::Twips, line };
    case LineSpacingKind::Multiple:
        return { AtValue::Unit::Lines, line };
    default:
        return {};
    }
}

void set_alignment(docx::PPr& properties, AlignmentKind kind)
{
    docx::ST_Jc value = docx::ST_Jc::Left;
    switch (kind) {
    case AlignmentKind::Centered:
        value = docx::ST_Jc::Center;
        break;
    case AlignmentKind::Right:
        value = docx::ST_Jc::Right;
        break;
    case AlignmentKind::Justified:
        value = docx::ST_Jc::Both;
        break;
    case AlignmentKind::Distribute:
        value = docx::ST_Jc::Distribute;
        break;
    case AlignmentKind::Start:
        value = docx::ST_Jc::Start;
        break;
    case AlignmentKind::End:
        value = docx::ST_Jc::End;
        break;
    case AlignmentKind::Left:
        break;
    }
    properties.set(docx::Jc::with_val(value));
}

void set_style(docx::PPr& properties, std::string_view style_id)
{
    docx::PStyle style;
    style.val = docx::Typed<docx::Text>::of(style_id);
    properties.set(std::move(style));
}

void set_spacing_before(docx::PPr& properties, std::optional<uint32_t> twips)
{
    set_or_remove(spacing_of(properties).before, twips);
}

void set_spacing_after(docx::PPr& properties, std::optional<uint32_t> twips)
{
    set_or_remove(spacing_of(properties).after, twips);
}

void set_indent_left(docx::PPr& properties, std::optional<int32_t> twips)
{
    set_or_remove(indentation_of(properties).left, twips);
}

void set_indent_right(docx::PPr& properties, std::optional<int32_t> twips)
{
    set_or_remove(indentation_of(properties).right, twips);
}

void set_special_indent(docx::PPr& properties, SpecialIndentKind kind, int32_t by)
{
    auto& indentation = indentation_of(properties);
    indentation.first_line.reset();
    indentation.hanging.reset();
    if (kind == SpecialIndentKind::FirstLine)
        indentation.first_line.set(docx::SignedTwipsMeasure { by });
    else if (kind == SpecialIndentKind::Hanging)
        indentation.hanging.set(docx::SignedTwipsMeasure { by });
}

void choose_line_spacing(docx::PPr& properties, LineSpacingKind kind)
{
    auto& spacing = spacing_of(properties);
    auto const rule = spacing.line_rule.value();
    auto const line = spacing.line.value();
    bool const in_points = rule && *rule != docx::ST_LineSpacingRule::Auto;
    bool const in_lines = !in_points;
    int32_t value = single_line;
    docx::ST_LineSpacingRule new_rule = docx::ST_LineSpacingRule::Auto;
    switch (kind) {
    case LineSpacingKind::Single:
        break;
    case LineSpacingKind::OnePointFive:
        value = 360;
        break;
    case LineSpacingKind::Double:
        value = 480;
        break;
    case LineSpacingKind::AtLeast:
    case LineSpacingKind::Exactly:
        new_rule = kind == LineSpacingKind::AtLeast ? docx::ST_LineSpacingRule::AtLeast : docx::ST_LineSpacingRule::Exact;
        value = in_points && line && line->value > 0 ? line->value : twelve_points;
        break;
    case LineSpacingKind::Multiple:
        value = in_lines && line && line->value > 0 ? line->value : single_line;
        break;
    }
    spacing.line_rule.set(new_rule);
    spacing.line.set(docx::SignedTwipsMeasure { value });
}

bool set_line_spacing_at(docx::PPr& properties, LineSpacingKind kind, int32_t line)
{
    docx::ST_LineSpacingRule rule = docx::ST_LineSpacingRule::Auto;
    switch (kind) {
    case LineSpacingKind::AtLeast:
        rule = docx::ST_LineSpacingRule::AtLeast;
        if (line < 0)
            return false;
        break;
    case LineSpacingKind::Exactly:
        rule = docx::ST_LineSpacingRule::Exact;
        [[fallthrough]];
    case LineSpacingKind::Multiple:
        if (line <= 0)
            return false;
        break;
    default:
        return false;
    }
    auto& spacing = spacing_of(properties);
    spacing.line_rule.set(rule);
    spacing.line.set(docx::SignedTwipsMeasure { line });
    return true;
}

std::string number_slot_text(docx::PPr const& properties, NumberSlot slot, bool multiple_picked)
{
    auto const value = slot_value(properties, slot, multiple_picked);
    if (!value) {
        // A spacing or indent the paragraph lacks lays out as none.
        bool const length = slot == NumberSlot::SpacingBefore || slot == NumberSlot::SpacingAfter || slot == NumberSlot::IndentLeft || slot == NumberSlot::IndentRight;
        return length ? "0" : std::string();
    }
    auto const* spacing = properties.spacing();
    auto const unit = line_spacing_at(spacing, line_spacing_kind(spacing, multiple_picked)).unit;
    return number_field_text(*value, slot_format(slot, unit));
}

bool type_number_slot(docx::PPr& properties, NumberSlot slot, std::string_view text, bool multiple_picked)
{
    auto const* spacing = properties.spacing();
    auto const kind = line_spacing_kind(spacing, multiple_picked);
    auto const format = slot_format(slot, line_spacing_at(spacing, kind).unit);
    bool const empty = text.empty();
    auto const read = read_number_field(text, format);
    auto const before = slot_value(properties, slot, multiple_picked);
    switch (slot) {
    case NumberSlot::SpacingBefore:
    case NumberSlot::SpacingAfter:
    case NumberSlot::IndentLeft:
    case NumberSlot::IndentRight: {
        // Emptied: the value goes.
        if (!empty && (!read || read == before))
            return false;
        if (empty && !before)
            return false;
        auto const value = empty ? std::nullopt : read;
        if (slot == NumberSlot::SpacingBefore)
            set_spacing_before(properties, value ? std::optional(static_cast<uint32_t>(*value)) : std::nullopt);
        else if (slot == NumberSlot::SpacingAfter)
            set_spacing_after(properties, value ? std::optional(static_cast<uint32_t>(*value)) : std::nullopt);
        else if (slot == NumberSlot::IndentLeft)
            set_indent_left(properties, value ? std::optional(static_cast<int32_t>(*value)) : std::nullopt);
        else
            set_indent_right(properties, value ? std::optional(static_cast<int32_t>(*value)) : std::nullopt);
        return true;
    }
    case NumberSlot::SpecialIndentBy: {
        auto const special = special_indent_kind(properties.ind());
        if (special == SpecialIndentKind::None || !read || read == before)
            return false;
        set_special_indent(properties, special, static_cast<int32_t>(*read));
        return true;
    }
    case NumberSlot::LineSpacingAt:
        if (!read || read == before)
            return false;
        return set_line_spacing_at(properties, kind, static_cast<int32_t>(*read));
    }
    return false;
}

bool toggle_checked(docx::PPr const& properties, docx::Kind kind)
{
    auto const* toggle = docx::last_child(properties.children, kind);
    if (!toggle)
        return kind == docx::Kind::WidowControl;
    return cursor::values::toggle_is_on(*toggle);
}

void set_toggle(docx::PPr& properties, docx::Kind kind, bool on)
{
    properties.set_child(cursor::values::toggle(kind, on));
}

}
