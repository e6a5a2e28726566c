#include "quarvel/uis/modals/ParagraphDialog.h"

#include "cursor/Formatting.h"
#include "cursor/ModelValues.h"
#include "platform/Controls.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "quarvel/uis/modals/Modal.h"
#include "quarvel/uis/modals/ParagraphFields.h"
#include "quarvel/uis/modals/Picker.h"
#include "xml/Escape.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace quarvel::app {

namespace {

ImVec2 const grid_spacing { 40, 4 };
// The least width the dialog's content takes.
constexpr float least_content_width = 400;

std::string_view label_text(KindLabel label)
{
    return label.translated ? tr(label.text) : label.text;
}

std::string unit_text(std::string_view key)
{
    return std::string(tr(key)) + " (pts)";
}

void unit_label(std::string_view key)
{
    std::string const text = unit_text(key);
    ImGui::TextUnformatted(text.c_str());
}

float text_width(std::string_view text)
{
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// A picker as wide as its longest choice: the text between the frame's padding and the arrow.
float picker_width(float longest)
{
    return longest + ImGui::GetStyle().FramePadding.x * 2 + ImGui::GetFrameHeight();
}

// The widths of the four columns of the indentation and spacing grids in the current language:
// labels, number fields, pickers with their labels, and the By and At labels with their fields.
std::array<float, 4> grid_column_widths()
{
    float labels = 0;
    for (std::string_view key : { "menus.formatting.paragraph.indentation.left", "menus.formatting.paragraph.indentation.right", "menus.formatting.paragraph.before",
             "menus.formatting.paragraph.after" })
        labels = std::max(labels, text_width(unit_text(key)));
    for (std::string_view key : { "menus.formatting.paragraph.indentation", "menus.formatting.paragraph.spacing" })
        labels = std::max(labels, text_width(tr(key)));
    float const fields = text_width("-1638.55") + ImGui::GetStyle().FramePadding.x * 2;
    float choices = 0;
    for (auto kind : special_indent_kinds)
        choices = std::max(choices, text_width(label_text(special_indent_kind_label(kind))));
    for (auto kind : line_spacing_kinds)
        choices = std::max(choices, text_width(label_text(line_spacing_kind_label(kind))));
    float pickers = picker_width(choices);
    for (std::string_view key : { "menus.formatting.paragraph.indentation.special", "menus.formatting.paragraph.line_spacing" })
        pickers = std::max(pickers, text_width(tr(key)));
    float values = fields;
    for (std::string_view key : { "menus.formatting.paragraph.indentation.by", "menus.formatting.paragraph.at" })
        values = std::max(values, text_width(tr(key)));
    return { labels, fields, pickers, values };
}

// Opens a grid of the four columns at their widths.
bool begin_grid(char const* id)
{
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(grid_spacing.x / 2, grid_spacing.y / 2));
    bool const open = ImGui::BeginTable(id, 4, ImGuiTableFlags_SizingFixedFit);
    ImGui::PopStyleVar();
    if (!open)
        return false;
    auto const widths = grid_column_widths();
    for (float width : widths)
        ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, width);
    return true;
}

// A number field of the dialog: its text built from the paragraph each frame, typed text
// stored at once.
void slot_field(char const* id, ParagraphModal& dialog, NumberSlot slot)
{
    std::string text = number_slot_text(dialog.paragraph_properties, slot, dialog.line_spacing_multiple);
    if (dialog_text_field(id, text))
        type_number_slot(dialog.paragraph_properties, slot, text, dialog.line_spacing_multiple);
}

void toggle_box(docx::PPr& properties, std::string_view key, docx::Kind kind)
{
    bool checked = toggle_checked(properties, kind);
    std::string const text = std::string(tr(key)) + "##" + std::string(key);
    if (platform::checkbox(text.c_str(), tr(key), checked))
        set_toggle(properties, kind, checked);
}

}

ParagraphModal ParagraphModal::open(docx::PPr const& paragraph_properties, std::vector<docx::Style> paragraph_styles)
{
    return ParagraphModal {
        .paragraph_properties = cursor::values::clone(paragraph_properties),
        .initial_paragraph_properties = cursor::values::clone(paragraph_properties),
        .paragraph_styles = std::move(paragraph_styles),
    };
}

StyleChoices paragraph_style_choices(std::vector<docx::Style> const& styles, std::string_view style_id)
{
    StyleChoices choices;
    for (size_t i = 0; i < styles.size(); ++i) {
        if (!styles[i].name())
            continue;
        if (!choices.marked && styles[i].id() == style_id)
            choices.marked = choices.named.size();
        choices.named.push_back(i);
    }
    return choices;
}

std::optional<std::string_view> shown_style_id(docx::PPr const& properties, std::vector<docx::Style> const& styles)
{
    if (auto const* style = properties.p_style())
        return style->val.text();
    for (auto const& style : styles) {
        if (style.is_default())
            return style.id();
    }
    return std::nullopt;
}

void paragraph_style_section(ParagraphModal& dialog)
{
    auto const style = shown_style_id(dialog.paragraph_properties, dialog.paragraph_styles);
    std::string_view const style_id = style.value_or(std::string_view());
    std::string const shown = style ? xml::unescape(style_id) : std::string(tr("menus.formatting.paragraph.add_a_style"));
    if (!ImGui::BeginTable("##paragraph_style", 2))
        return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    dialog_label("menus.formatting.paragraph.style");
    ImGui::TableNextColumn();
    auto const opening = std::exchange(dialog.open_style_picker, false) ? PickerOpening::Now : PickerOpening::OnClick;
    if (begin_picker(tr("menus.formatting.paragraph.style"), shown, opening)) {
        auto const choices = paragraph_style_choices(dialog.paragraph_styles, style ? style_id : std::string_view());
        std::string name;
        auto clicked = clipped_choices(choices.named.size(), style ? choices.marked : std::nullopt, [&](size_t i) -> std::string_view {
            name = xml::unescape(*dialog.paragraph_styles[choices.named[i]].name());
            return name;
        });
        if (clicked && clicked != choices.marked)
            set_style(dialog.paragraph_properties, dialog.paragraph_styles[choices.named[*clicked]].id());
        end_picker();
    }
    ImGui::EndTable();
}

void paragraph_alignment_row(ParagraphModal& dialog)
{
    auto const current = alignment_kind(dialog.paragraph_properties);
    ImGui::AlignTextToFramePadding();
    dialog_label("menus.formatting.paragraph.alignment");
    ImGui::SameLine();
    if (!begin_picker(tr("menus.formatting.paragraph.alignment"), label_text(alignment_kind_label(current))))
        return;
    for (size_t i = 0; i < std::size(offered_alignments); ++i) {
        auto const kind = offered_alignments[i];
        if (picker_choice(label_text(alignment_kind_label(kind)), kind == current, i))
            set_alignment(dialog.paragraph_properties, kind);
    }
    end_picker();
}

void paragraph_indentation_section(ParagraphModal& dialog)
{
    auto& properties = dialog.paragraph_properties;
    if (!begin_grid("##indentation"))
        return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    dialog_label("menus.formatting.paragraph.indentation");

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    unit_label("menus.formatting.paragraph.indentation.left");
    ImGui::TableNextColumn();
    slot_field("##indent_left", dialog, NumberSlot::IndentLeft);
    ImGui::TableNextColumn();
    dialog_label("menus.formatting.paragraph.indentation.special");
    ImGui::TableNextColumn();
    dialog_label("menus.formatting.paragraph.indentation.by");

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    unit_label("menus.formatting.paragraph.indentation.right");
    ImGui::TableNextColumn();
    slot_field("##indent_right", dialog, NumberSlot::IndentRight);
    ImGui::TableNextColumn();
    auto kind = special_indent_kind(properties.ind());
    if (begin_picker("special_indent", label_text(special_indent_kind_label(kind)))) {
        for (size_t i = 0; i < std::size(special_indent_kinds); ++i) {
            auto const choice = special_indent_kinds[i];
            if (picker_choice(label_text(special_indent_kind_label(choice)), choice == kind, i) && choice != kind) {
                // The new kind takes the amount the paragraph has of it, else 0.
                int32_t by = 0;
                if (auto const* indentation = properties.ind()) {
                    auto const& amount = choice == SpecialIndentKind::FirstLine ? indentation->first_line : indentation->hanging;
                    if (auto value = amount.value())
                        by = value->value;
                }
                set_special_indent(properties, choice, by);
                kind = choice;
            }
        }
        end_picker();
    }
    ImGui::TableNextColumn();
    ImGui::BeginDisabled(kind == SpecialIndentKind::None);
    slot_field("##indent_by", dialog, NumberSlot::SpecialIndentBy);
    ImGui::EndDisabled();
    ImGui::EndTable();
}

void paragraph_spacing_section(ParagraphModal& dialog)
{
    auto& properties = dialog.paragraph_properties;
    if (!begin_grid("##spacing"))
        return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    dialog_label("menus.formatting.paragraph.spacing");

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    unit_label("menus.formatting.paragraph.before");
    ImGui::TableNextColumn();
    slot_field("##spacing_before", dialog, NumberSlot::SpacingBefore);
    ImGui::TableNextColumn();
    dialog_label("menus.formatting.paragraph.line_spacing");
    ImGui::TableNextColumn();
    dialog_label("menus.formatting.paragraph.at");

    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    unit_label("menus.formatting.paragraph.after");
    ImGui::TableNextColumn();
    slot_field("##spacing_after", dialog, NumberSlot::SpacingAfter);
    ImGui::TableNextColumn();
    auto kind = line_spacing_kind(properties.spacing(), dialog.line_spacing_multiple);
    if (begin_picker("line_spacing", label_text(line_spacing_kind_label(kind)))) {
        for (size_t i = 0; i < std::size(line_spacing_kinds); ++i) {
            auto const choice = line_spacing_kinds[i];
            if (picker_choice(label_text(line_spacing_kind_label(choice)), choice == kind, i) && choice != kind) {
                choose_line_spacing(properties, choice);
                dialog.line_spacing_multiple = choice == LineSpacingKind::Multiple;
                kind = choice;
            }
        }
        end_picker();
    }
    ImGui::TableNextColumn();
    ImGui::BeginDisabled(line_spacing_at(properties.spacing(), kind).unit == AtValue::Unit::None);
    slot_field("##line_spacing_at", dialog, NumberSlot::LineSpacingAt);
    ImGui::EndDisabled();
    ImGui::EndTable();
}

void paragraph_breaks_section(ParagraphModal& dialog)
{
    auto& properties = dialog.paragraph_properties;
    dialog_label("menus.formatting.paragraph.pagination");
    toggle_box(properties, "menus.formatting.paragraph.widow_control", docx::Kind::WidowControl);
    toggle_box(properties, "menus.formatting.paragraph.keep_next", docx::Kind::KeepNext);
    toggle_box(properties, "menus.formatting.paragraph.keep_lines", docx::Kind::KeepLines);
    toggle_box(properties, "menus.formatting.paragraph.page_break_before", docx::Kind::PageBreakBefore);
    dialog_separator();
    dialog_label("menus.formatting.paragraph.formatting_exceptions");
    // Shown for their place only: they change nothing.
    for (std::string_view key : { "menus.formatting.paragraph.suppress_line_numbers", "menus.formatting.paragraph.dont_hyphenate" }) {
        bool unchecked = false;
        std::string const text = std::string(tr(key)) + "##" + std::string(key);
        (void)platform::checkbox(text.c_str(), {}, unchecked);
    }
    dialog_separator();
    dialog_label("menus.formatting.paragraph.textbox_options");
    ImGui::AlignTextToFramePadding();
    dialog_label("menus.formatting.paragraph.textbox_options.tight_wrap");
    ImGui::SameLine();
    if (begin_picker("tight_wrap", tr("none")))
        end_picker();
}

float paragraph_content_width()
{
    float width = grid_spacing.x * 3;
    for (float column : grid_column_widths())
        width += column;
    return std::max(least_content_width, std::ceil(width));
}

void paragraph_body(ParagraphModal& dialog, platform::InterfaceFonts const&)
{
    if (dialog.tab != 0) {
        paragraph_breaks_section(dialog);
        return;
    }
    if (!dialog.paragraph_styles.empty()) {
        paragraph_style_section(dialog);
        dialog_separator();
    }
    dialog_label("menus.formatting.paragraph.general");
    paragraph_alignment_row(dialog);
    dialog_separator();
    paragraph_indentation_section(dialog);
    dialog_separator();
    paragraph_spacing_section(dialog);
    toggle_box(dialog.paragraph_properties, "menus.formatting.paragraph.contextual_spacing", docx::Kind::ContextualSpacing);
}

void Modal::submit_paragraph(Paragraph& dialog, app::DocumentManager const& documents, document::Editor& editor)
{
    auto focused = documents.focused();
    if (!focused)
        return;
    auto patch = cursor::ParagraphFormatPatch::changes(dialog.initial_paragraph_properties, dialog.paragraph_properties);
    if (!patch.changes_anything())
        return;
    editor.queue_operation(*focused, cursor::EditOp(cursor::edit::SetProperties { cursor::PropertyChange::paragraph_patch(std::move(patch)) }));
}

}
