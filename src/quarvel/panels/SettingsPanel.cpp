#include "quarvel/panels/SettingsPanel.h"

#include "comparison/Redliner.h"
#include "platform/ItemRects.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/panels/AssistantSettings.h"
#include "quarvel/panels/DmsSignIn.h"
#include "quarvel/uis/TextField.h"
#include "rendering/text/CoverageCurve.h"
#include "translations/CurrentLocale.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

constexpr float column_spacing = 40;
constexpr float row_spacing = 4;

// A name field: the copy edited, stored present even when emptied, and the editor's identity
// refreshed. True while the field holds the keyboard.
bool name_row(PanelTargets const& targets, std::string_view key, char const* id, std::optional<std::string>& stored)
{
    begin_settings_row(key);
    std::string text = stored.value_or(std::string());
    ImGui::SetNextItemWidth(-1);
    if (text_field(id, text)) {
        stored = text;
        targets.editor.identity = targets.storage.identity;
    }
    return ImGui::IsItemActive();
}

}

void begin_settings_row(std::string_view key, std::optional<std::string_view> hover_key)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    auto text = tr(key);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (hover_key && ImGui::IsItemHovered()) {
        auto hover = tr(*hover_key);
        ImGui::SetTooltip("%.*s", static_cast<int>(hover.size()), hover.data());
    }
    ImGui::TableSetColumnIndex(1);
}

std::optional<std::string> language_combo_items(std::string_view current)
{
    std::optional<std::string> chosen;
    for (auto code : SELECTABLE_LOCALES) {
        std::string text(code);
        bool const selected = code == current;
        bool const clicked = ImGui::Selectable(text.c_str(), selected);
        // The list opens with the current language in view, and the keyboard on it.
        if (selected && ImGui::IsWindowAppearing()) {
            ImGui::SetItemDefaultFocus();
            ImGui::SetScrollHereY();
        }
        platform::ItemRects::record_last_item(text);
        if (clicked)
            chosen = std::move(text);
    }
    return chosen;
}

void choose_language(PanelTargets const& targets, std::string const& code)
{
    targets.storage.language = code;
    translations::set_current_locale(code);
    targets.dialogs.set_words(dialog_words());
    targets.settings.write(targets.storage);
}

void settings_panel(PanelTargets const& targets)
{
    auto& storage = targets.storage;
    bool focused = false;

    // The language: a choice writes the file at once, and the texts after it are in it.
    begin_settings_row("tools.settings.language");
    {
        std::string current = storage.language.value_or("en");
        ImGui::SetNextItemWidth(-1);
        platform::ItemRects::record_next_frame("##language");
        if (ImGui::BeginCombo("##language", current.c_str())) {
            auto chosen = language_combo_items(current);
            ImGui::EndCombo();
            if (chosen)
                choose_language(targets, *chosen);
        }
    }

    // The names: in memory until the next write of the file.
    focused = name_row(targets, "tools.settings.first_name", "##first_name", storage.identity.first_name) || focused;
    focused = name_row(targets, "tools.settings.last_name", "##last_name", storage.identity.last_name) || focused;
    focused = name_row(targets, "tools.settings.organization", "##organization", storage.organization) || focused;

    // Dark mode: the next frame's start takes the new mode for its fonts and lays every
    // document out again in it (the text colours are fixed when a document is laid out).
    begin_settings_row("tools.settings.dark_mode");
    ImGui::Checkbox("##dark_mode", &storage.dark_mode);
    platform::ItemRects::record_last_item("##dark_mode");
    focused = focused || ImGui::IsItemActive();

    // Blackline mode: only redlines made from now on.
    begin_settings_row("tools.settings.blackline_mode", "tools.settings.blackline_mode.hover_text");
    ImGui::Checkbox("##blackline_mode", &storage.blackline_mode);
    platform::ItemRects::record_last_item("##blackline_mode");
    focused = focused || ImGui::IsItemActive();

    // Formatting marks.
    begin_settings_row("tools.settings.formatting_marks", "tools.settings.formatting_marks.hover_text");
    if (ImGui::Checkbox("##formatting_marks", &storage.formatting_marks)) {
        targets.documents.reset_all_layouts();
        targets.layout_context.show_formatting_marks = storage.formatting_marks;
    }
    platform::ItemRects::record_last_item("##formatting_marks");
    focused = focused || ImGui::IsItemActive();

    (void)focused;
    // The assistant provider rows.
    assistant_settings(targets);
}

void settings_body(PanelTargets const& targets)
{
    ImGui::BeginChild("##settings_scroll", ImVec2(0, 0), false);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(column_spacing / 2, row_spacing / 2));
    if (ImGui::BeginTable("##settings_grid", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("##widget", ImGuiTableColumnFlags_WidthStretch);
        settings_panel(targets);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    // The document-management sign-in section keeps its own rows and writes.
    dms_sign_in_section(targets);
    ImGui::EndChild();
}

}
