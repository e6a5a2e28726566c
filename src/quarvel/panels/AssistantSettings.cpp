/*
 * Draws the provider rows of the settings grid and carries their edits into the stored provider
 * and from there to the settings. assistant_settings copies a stored value into a local string,
 * lets a field edit the copy, and hands a changed copy to ProviderEdits, which updates
 * targets.storage. Typed text reaches the settings later than a choice does: the rows leave three
 * flags in targets.tools (unsaved, focused, drawn) and flush_provider_settings turns them into one
 * write. It has to run after the rows in a frame, since it judges by the flags they have just set.
 */
#include "quarvel/panels/AssistantSettings.h"

#include "platform/HttpClient.h"
#include "platform/ItemRects.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "quarvel/Palette.h"
#include "quarvel/panels/DmsSignIn.h"
#include "quarvel/panels/SettingsPanel.h"
#include "quarvel/uis/TextField.h"
#include "stdx/Concat.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

using assistant::Provider;
using assistant::ProviderKind;
using assistant::TokenLocation;

// The token location stays at the configuration's default. An empty string and nullopt differ for
// the model: the settings draw a model row when the optional holds a value, so Custom passes an
// empty string to get an empty row.
Provider outside_preset(ProviderKind kind, std::string url, std::optional<std::string> model, std::optional<std::string> token)
{
    Provider provider;
    provider.kind = kind;
    // A default Provider is the relay, so its configuration is cleared before the outside
    // provider's values go in.
    provider.configuration = {};
    provider.configuration.name = std::string(assistant::provider_kind_name(kind));
    provider.configuration.url = std::move(url);
    provider.configuration.model = std::move(model);
    provider.configuration.token = std::move(token);
    return provider;
}

// What a text field of the rows did this frame.
struct FieldTurn {
    bool changed { false };
    bool holds_keyboard { false };
};

// Edits `text` in place and reports on it. A width of -1 stretches the field to the right edge of
// its cell.
FieldTurn provider_field(char const* id, std::string& text, ImGuiInputTextFlags flags = 0)
{
    FieldTurn turn;
    ImGui::SetNextItemWidth(-1);
    turn.changed = text_field(id, text, flags);
    // Asks about the last item submitted, so nothing may be drawn between the field and this call.
    turn.holds_keyboard = ImGui::IsItemActive();
    return turn;
}

// Holds a value just in the frame in which a row is clicked; with the list closed or nothing
// clicked it is empty.
std::optional<Provider> preset_combo(Provider const& live)
{
    std::optional<Provider> chosen;
    ImGui::SetNextItemWidth(-1);
    platform::ItemRects::record_next_frame("##provider");
    // EndCombo may be called only when BeginCombo returned true, hence the early return.
    if (!ImGui::BeginCombo("##provider", live.configuration.name.c_str()))
        return chosen;
    for (auto const& preset : provider_presets()) {
        // The name alone decides, so a provider whose model or token was edited still shows as
        // selected.
        bool selected = preset.configuration.name == live.configuration.name;
        if (ImGui::Selectable(preset.configuration.name.c_str(), selected))
            chosen = preset;
        platform::ItemRects::record_last_item(preset.configuration.name);
    }
    ImGui::EndCombo();
    return chosen;
}

}

// Built on the first call and kept until the program ends, so callers may hold references to the
// entries.
std::array<Provider, 6> const& provider_presets()
{
    static std::array<Provider, 6> const presets {
        Provider {},
        outside_preset(ProviderKind::Claude, "https://api.anthropic.com/v1/chat/completions", "claude-opus-4-7", std::string()),
        outside_preset(ProviderKind::OpenAI, "https://api.openai.com/v1/chat/completions", "gpt-5.4", std::string()),
        outside_preset(ProviderKind::DeepSeek, "https://api.deepseek.com/chat/completions", "deepseek-chat", std::string()),
        outside_preset(ProviderKind::Gemini, "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions", "gemini-2.5-flash", std::string()),
        outside_preset(ProviderKind::Custom, std::string(), std::string(), std::nullopt),
    };
    return presets;
}

// Unticking drops the path but restores no token: after a tick and an untick the token is nullopt
// and its row is empty.
void set_token_from_file(Provider& provider, bool from_file)
{
    if (provider.is_relay())
        return;
    if (from_file) {
        provider.configuration.location = TokenLocation::file({});
        provider.configuration.token.reset();
    } else {
        provider.configuration.location = TokenLocation::memory();
    }
}

// Gives one line of the form "refused: the check's message. reason". The rows call it anew in each
// frame they are drawn.
std::optional<std::string> address_refusal(Provider const& provider)
{
    auto const& url = provider.configuration.url;
    if (url.empty())
        return std::nullopt;
    auto checked = platform::HttpClient::check_address(url);
    if (!checked.is_error())
        return std::nullopt;
    return stdx::concat({ tr("tools.settings.assistant.address_refused"), ": ", checked.error().message(), ". ", tr("tools.settings.assistant.address_refused.reason") });
}

// From OpenAI with model "gpt-5.4" and a key, choosing Custom gives an empty address with that
// model and key; choosing DeepSeek gives "deepseek-chat" and an empty token. The relay has nothing
// to hand over, so Custom after it is the plain preset.
Provider chosen_provider(Provider const& current, Provider const& preset)
{
    Provider chosen = preset;
    // Switching to Custom keeps the model and the token the user gave, for another address.
    if (preset.kind == ProviderKind::Custom && current.kind != ProviderKind::Custom && !current.is_relay()) {
        // Without a current model the preset's empty string stays, which keeps the model row on
        // screen.
        if (current.configuration.model)
            chosen.configuration.model = current.configuration.model;
        chosen.configuration.token = current.configuration.token;
        chosen.configuration.location = current.configuration.location;
    }
    return chosen;
}

void ProviderEdits::choose_preset(PanelTargets const& targets, Provider const& preset)
{
    // The result is a separate value, complete before the assignment replaces the provider it was
    // made from.
    targets.storage.provider = chosen_provider(targets.storage.provider, preset);
    // The write below covers the whole storage, text typed earlier included, so nothing is left
    // for flush_provider_settings.
    targets.tools.settings_unsaved = false;
    targets.settings.write(targets.storage);
}

void ProviderEdits::model(PanelTargets const& targets, std::string const& text)
{
    // Assigning an empty text still leaves the optional holding a value, so clearing the field
    // does not make its row vanish.
    targets.storage.provider.configuration.model = text;
    targets.tools.settings_unsaved = true;
}

void ProviderEdits::url(PanelTargets const& targets, std::string const& text)
{
    auto& stored = targets.storage.provider;
    // The row is disabled for other kinds; this check keeps their preset address for any other
    // caller too.
    if (stored.kind == ProviderKind::Custom)
        stored.configuration.url = text;
    targets.tools.settings_unsaved = true;
}

void ProviderEdits::token_from_file(PanelTargets const& targets, bool from_file)
{
    set_token_from_file(targets.storage.provider, from_file);
    targets.tools.settings_unsaved = false;
    targets.settings.write(targets.storage);
}

void ProviderEdits::token_path(PanelTargets const& targets, std::string const& text)
{
    targets.storage.provider.set_token_path(text);
    targets.tools.settings_unsaved = true;
}

void ProviderEdits::token(PanelTargets const& targets, std::string const& text)
{
    targets.storage.provider.set_token(text);
    targets.tools.settings_unsaved = true;
}

void assistant_settings(PanelTargets const& targets)
{
    // A reference, not a copy: once a choice or an edit is applied, the rows further down in the
    // same frame already show the new provider.
    auto const& live = targets.storage.provider;
    bool focused = false;

    // The provider: a choice replaces the whole configuration, token and location included.
    begin_settings_row("tools.settings.assistant_provider", "tools.settings.assistant_provider.hover_text");
    if (auto preset = preset_combo(live))
        ProviderEdits::choose_preset(targets, *preset);

    // The model, for every provider but the relay.
    if (live.configuration.model) {
        begin_settings_row("tools.settings.assistant.model");
        std::string model = *live.configuration.model;
        auto turn = provider_field("##model", model);
        if (turn.changed)
            ProviderEdits::model(targets, model);
        focused = focused || turn.holds_keyboard;
    }

    // The address, editable for Custom only, with the agent's refusal under it.
    begin_settings_row("tools.settings.assistant.provider.url");
    {
        std::string url = live.configuration.url;
        // The address of a preset stays visible but cannot be edited. BeginDisabled and
        // EndDisabled must stay paired around the field.
        ImGui::BeginDisabled(live.kind != ProviderKind::Custom);
        auto turn = provider_field("##url", url);
        ImGui::EndDisabled();
        if (turn.changed)
            ProviderEdits::url(targets, url);
        focused = focused || turn.holds_keyboard;
        // Checked after the edit, so the refusal matches the text as it stands in this frame.
        if (auto refusal = address_refusal(live)) {
            ImGui::PushStyleColor(ImGuiCol_Text, platform::toolkit_color(Palette::red));
            // Position 0 wraps at the right edge, so a long refusal does not run out of the panel.
            ImGui::PushTextWrapPos(0);
            ImGui::TextUnformatted(refusal->c_str());
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
        }
    }

    // Where the token comes from.
    bool from_file = live.configuration.location.kind == TokenLocation::Kind::File;
    begin_settings_row("tools.settings.assistant.read_auth_from_file", "tools.settings.assistant.read_auth_from_file.hover_text");
    // The checkbox flips the local flag; the stored location changes through ProviderEdits.
    if (ImGui::Checkbox("##token_from_file", &from_file))
        ProviderEdits::token_from_file(targets, from_file);
    platform::ItemRects::record_last_item("##token_from_file");
    focused = focused || ImGui::IsItemActive();

    // Reads the stored location again instead of `from_file`: the relay ignores the tick, and then
    // the rows must follow what is stored.
    if (live.configuration.location.kind == TokenLocation::Kind::File) {
        // The token file's path.
        begin_settings_row("tools.settings.assistant.authentication_path", "tools.settings.assistant.authentication_path.hover_text");
        std::string path = live.configuration.location.path;
        auto turn = provider_field("##token_path", path);
        if (turn.changed)
            ProviderEdits::token_path(targets, path);
        focused = focused || turn.holds_keyboard;
    } else {
        // The token itself, never shown.
        begin_settings_row("tools.settings.assistant.bearer_authentication_token", "tools.settings.assistant.bearer_authentication_token.hover_text");
        // A missing token is edited as an empty one; the stored optional stays as it is until the
        // user types.
        std::string token = live.configuration.token.value_or(std::string());
        auto turn = provider_field("##token", token, ImGuiInputTextFlags_Password);
        if (turn.changed)
            ProviderEdits::token(targets, token);
        focused = focused || turn.holds_keyboard;
        if (!targets.settings.credential_store().outlives_process())
            credentials_kept_in_memory_note("##token_kept_in_memory");
    }

    // Set after the last row, when `focused` covers all of them. A field left out of the sum would
    // have its text written while the user is still typing.
    targets.tools.provider_field_focused = focused;
    targets.tools.provider_rows_drawn = true;
}

void flush_provider_settings(PanelTargets const& targets)
{
    // Reading also resets the flag, so a frame in which the rows are not drawn finds false here.
    bool drawn = std::exchange(targets.tools.provider_rows_drawn, false);
    // A hidden panel holds no keyboard: the document gets its keys back.
    if (!drawn) {
        targets.tools.provider_field_focused = false;
    }
    if (!targets.tools.settings_unsaved)
        return;
    // While "gpt" is typed, three keystrokes mark the settings unsaved and each frame stops here.
    // The first frame after the field loses the keyboard goes on to a single write.
    if (drawn && targets.tools.provider_field_focused)
        return;
    // Cleared before the write, so one round of edits is written once and not again in the next
    // frame.
    targets.tools.settings_unsaved = false;
    targets.settings.write(targets.storage);
}

}
