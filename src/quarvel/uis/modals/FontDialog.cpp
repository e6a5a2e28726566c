/*
 * Draws the font dialog with Dear ImGui and turns its edits into one queued formatting change.
 * FontModal::open takes two copies of the run properties; font_body draws the selected tab from
 * the working copy, and a control writes to that copy as soon as the user changes it. The controls
 * read the run properties afresh on each draw, so a later control in the same pass already sees an
 * earlier one's edit. Modal::submit_font compares the two copies and queues the difference on the
 * editor.
 */
#include "quarvel/uis/modals/FontDialog.h"

#include "cursor/Formatting.h"
#include "cursor/ModelValues.h"
#include "platform/Controls.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "quarvel/FontStyleLabel.h"
#include "quarvel/uis/modals/FontFields.h"
#include "quarvel/uis/modals/Modal.h"
#include "quarvel/uis/modals/Picker.h"
#include "rendering/text/FontChoice.h"

#include <imgui.h>

#include <array>

namespace quarvel::app {

namespace {

// At most this many characters in the size field ("1638.5" fits).
constexpr size_t size_field_chars = 6;

// The name the family picker shows, from the document's theme when a theme font is set.
std::string current_family(FontModal const& dialog)
{
    // With no document there is no theme to look in, so a default ThemeFonts stands in for it.
    if (dialog.document.is_null())
        return current_font_name(dialog.run_properties, rendering::ThemeFonts());
    auto document = dialog.document.read();
    return current_font_name(dialog.run_properties, rendering::ThemeFonts(document->docx.theme));
}

void family_picker(FontModal& dialog)
{
    std::string const current = current_family(dialog);
    auto const choices = font_family_choices(dialog.font_names, current);
    if (!begin_picker(tr("modals.formatting.font.font"), choices.shown))
        return;
    // Shifts row numbers against font_names when the unlisted font takes row 0. With one unlisted
    // font and three names there are four rows, and row 2 is font_names[1].
    size_t const offset = choices.unlisted ? 1 : 0;
    auto clicked = clipped_choices(choices.count, choices.marked, [&](size_t i) -> std::string_view {
        return i < offset ? std::string_view(*choices.unlisted) : std::string_view(dialog.font_names[i - offset]);
    });
    // Clicking the marked row must write nothing: set_font_family clears the theme font
    // references, so picking the shown name again would turn a theme font into a fixed one. When
    // no row is marked, a click on any row counts as a change.
    if (clicked && clicked != choices.marked)
        set_font_family(dialog.run_properties, *clicked < offset ? *choices.unlisted : dialog.font_names[*clicked - offset]);
    end_picker();
}

void style_picker(FontModal& dialog)
{
    auto const current = font_style(dialog.run_properties);
    if (!begin_picker("font_style", font_style_label(current)))
        return;
    // The values 0 to 3 match the sum font_style builds: 1 for bold plus 2 for italic, so 3 is
    // both.
    for (uint8_t value = 0; value < 4; ++value) {
        auto const style = static_cast<rendering::FontStyle>(value);
        // picker_choice stands first in the condition because it draws the row; with the
        // comparison first, the current style would be missing from the list.
        if (picker_choice(font_style_label(style), style == current, value) && style != current)
            set_font_style(dialog.run_properties, style);
    }
    end_picker();
}

// The text is rebuilt from the stored size on each draw. When type_font_size rejects an entry the
// run properties stay as they are, so the next draw starts from the old size again.
void size_field(FontModal& dialog)
{
    std::string text = font_size_text(dialog.run_properties);
    if (dialog_text_field("##font_size", text, size_field_chars))
        type_font_size(dialog.run_properties, text);
}

// An underline other than none, single or double shows the text for "other" while the picker is
// closed, and it stays in the run properties until a different entry is picked.
void underline_picker(FontModal& dialog)
{
    auto const current = underline_choice(dialog.run_properties);
    if (!begin_picker("underline_style", tr(underline_choice_key(current))))
        return;
    for (size_t i = 0; i < std::size(offered_underlines); ++i) {
        auto const choice = offered_underlines[i];
        if (picker_choice(tr(underline_choice_key(choice)), choice == current, i) && choice != current)
            set_underline(dialog.run_properties, choice);
    }
    end_picker();
}

// A picker whose one entry is the shown text, marked; a click changes nothing.
void inert_choice_menu(std::string_view id, std::string_view shown)
{
    if (!begin_picker(id, shown))
        return;
    (void)picker_choice(shown, true, 0);
    end_picker();
}

void effect_box(FontModal& dialog, std::string_view key, docx::Kind kind)
{
    bool checked = effect_checked(dialog.run_properties, kind);
    // ImGui hides what follows "##" but uses it for the widget's identity, so two effects whose
    // translations happen to match stay separate boxes.
    std::string const text = std::string(tr(key)) + "##" + std::string(key);
    if (platform::checkbox(text.c_str(), tr(key), checked))
        set_effect(dialog.run_properties, kind, checked);
}

// Superscript and subscript share one vertical alignment property, so ticking one clears the other
// without extra code. Ticking subscript shows the superscript box cleared on the next draw, since
// that box was drawn earlier in the pass.
void script_box(FontModal& dialog, std::string_view key, Script script)
{
    bool checked = script_checked(dialog.run_properties, script);
    std::string const text = std::string(tr(key)) + "##" + std::string(key);
    if (platform::checkbox(text.c_str(), tr(key), checked))
        set_script(dialog.run_properties, script, checked);
}

// Fills the middle column of the effects table, which separates the two columns of boxes.
void blank_cell()
{
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(" ");
}

void font_effects_section(FontModal& dialog)
{
    // EndTable may be called only after BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("##font_effects", 3))
        return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    effect_box(dialog, "rpr.strikethrough", docx::Kind::Strike);
    blank_cell();
    ImGui::TableNextColumn();
    effect_box(dialog, "rpr.small_caps", docx::Kind::SmallCaps);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    effect_box(dialog, "rpr.double_strikethrough", docx::Kind::Dstrike);
    blank_cell();
    ImGui::TableNextColumn();
    effect_box(dialog, "rpr.all_caps", docx::Kind::Caps);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    script_box(dialog, "rpr.superscript", Script::Superscript);
    blank_cell();
    ImGui::TableNextColumn();
    effect_box(dialog, "rpr.hidden", docx::Kind::Vanish);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    script_box(dialog, "rpr.subscript", Script::Subscript);
    ImGui::EndTable();
}

// A label and, beside it, a picker showing a fixed value; ends the grid row.
void fixed_choice_row(std::string_view value_key, std::string_view label_key)
{
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    dialog_label(label_key);
    ImGui::TableNextColumn();
    // The label key doubles as the picker's id because the value keys repeat: two rows show
    // "normal" and three show "default".
    inert_choice_menu(label_key, tr(value_key));
}

void disabled_checkbox(std::string_view key, bool shown)
{
    ImGui::BeginDisabled();
    // The checkbox needs a variable to write to; this copy is dropped afterwards, so the drawn
    // state comes from the caller alone.
    bool value = shown;
    std::string const text = std::string(tr(key)) + "##" + std::string(key);
    (void)platform::checkbox(text.c_str(), {}, value);
    ImGui::EndDisabled();
}

}

FontModal FontModal::open(docx::RPr const& run_properties, std::vector<std::string> font_names, document::DocumentHandle document)
{
    // The two clones must be independent. If an edit reached both, submit_font would find no
    // difference and queue nothing.
    return FontModal {
        .run_properties = cursor::values::clone(run_properties),
        .initial_run_properties = cursor::values::clone(run_properties),
        .font_names = std::move(font_names),
        .document = std::move(document),
    };
}

FontFamilyChoices font_family_choices(std::vector<std::string> const& font_names, std::string_view current)
{
    FontFamilyChoices choices;
    choices.shown = std::string(current);
    choices.marked = listed_font(font_names, current);
    choices.count = font_names.size();
    // With the names Arial and Georgia, "georgia" marks index 1 and the count stays 2, while "Foo"
    // becomes unlisted, marked at 0, with a count of 3. An empty current name adds no row and
    // marks none.
    if (!choices.marked && !current.empty()) {
        choices.unlisted = std::string(current);
        choices.marked = 0;
        ++choices.count;
    }
    return choices;
}

void font_tab_section(FontModal& dialog)
{
    // Rows come in pairs, labels first and their controls below. Cells are filled in order, so
    // moving a label means moving its control to the same column.
    if (ImGui::BeginTable("##font_grid", 3)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        dialog_label("menus.format.font");
        ImGui::TableNextColumn();
        dialog_label("modals.formatting.font.font_style");
        ImGui::TableNextColumn();
        dialog_label("modals.formatting.font.size");

        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        family_picker(dialog);
        ImGui::TableNextColumn();
        style_picker(dialog);
        ImGui::TableNextColumn();
        size_field(dialog);

        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        dialog_label("modals.formatting.font.font_color");
        ImGui::TableNextColumn();
        dialog_label("modals.formatting.font.underline_style");
        ImGui::TableNextColumn();
        dialog_label("modals.formatting.font.underline_color");

        // The colours are shown, not offered: the dialog changes no colour.
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        inert_choice_menu("font_color", "Automatic");
        ImGui::TableNextColumn();
        underline_picker(dialog);
        ImGui::TableNextColumn();
        inert_choice_menu("underline_color", "Automatic");
        ImGui::EndTable();
    }
    dialog_separator();
    dialog_label("modals.formatting.font.effects");
    font_effects_section(dialog);
}

// Takes no dialog because its values are constants; they are not read from the run properties and
// cannot end up in the patch.
void character_spacing_section()
{
    dialog_label("modals.formatting.advanced.character_spacing");
    if (ImGui::BeginTable("##character_spacing", 2)) {
        fixed_choice_row("100%", "modals.formatting.advanced.character_spacing.scale");
        fixed_choice_row("normal", "modals.formatting.advanced.character_spacing.spacing");
        fixed_choice_row("normal", "modals.formatting.advanced.character_spacing.position");
        ImGui::EndTable();
    }
    disabled_checkbox("modals.formatting.advanced.character_spacing.kerning_for_fonts", true);
}

void opentype_features_section()
{
    dialog_label("modals.formatting.advanced.opentype_features");
    if (ImGui::BeginTable("##opentype_features", 2)) {
        fixed_choice_row("none", "modals.formatting.advanced.opentype_features.ligatures");
        fixed_choice_row("default", "modals.formatting.advanced.opentype_features.number_spacing");
        fixed_choice_row("default", "modals.formatting.advanced.opentype_features.number_forms");
        fixed_choice_row("default", "modals.formatting.advanced.opentype_features.stylistic_sets");
        ImGui::EndTable();
    }
    disabled_checkbox("modals.formatting.advanced.opentype_features.use_contextual_alternates", false);
}

void font_body(FontModal& dialog, platform::InterfaceFonts const&)
{
    // Any tab value other than 0 draws the advanced sections.
    if (dialog.tab == 0) {
        font_tab_section(dialog);
        return;
    }
    character_spacing_section();
    dialog_separator();
    opentype_features_section();
}

void Modal::submit_font(Font& dialog, app::DocumentManager const& documents, document::Editor& editor)
{
    // The change goes to the document focused at this moment; the dialog's own handle serves the
    // theme lookup. With no focused document the edits are dropped.
    auto focused = documents.focused();
    if (!focused)
        return;
    auto patch = cursor::RunFormatPatch::changes(dialog.initial_run_properties, dialog.run_properties);
    // Confirming without a change must not queue an empty edit.
    if (!patch.changes_anything())
        return;
    editor.queue_operation(*focused, cursor::EditOp(cursor::edit::SetProperties { cursor::PropertyChange::run_patch(std::move(patch)) }));
}

}
