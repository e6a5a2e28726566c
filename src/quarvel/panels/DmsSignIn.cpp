/*
 * Takes the document-management sign-in from three masked fields to the credential store, and
 * removes it again. dms_sign_in_section draws a form that lives in targets.tools between frames;
 * its buttons call save_dms_sign_in or clear_dms_sign_in, which do the store work, wipe the typed
 * text and leave a line in form.outcome for the section to show. The store's entries, the field
 * labels and the values are matched by index alone, so their order must agree. The process-wide
 * loader is told to forget before the store changes, so that it does not go on with the old
 * sign-in.
 */
#include "quarvel/panels/DmsSignIn.h"

#include "platform/Controls.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitTextWipe.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/panels/PanelTargets.h"
#include "stdx/Concat.h"

#include <imgui.h>
#include <openssl/crypto.h>

#include <cstring>

namespace quarvel::app {

namespace {

// The view points into the form and is good only until the field is edited or wiped. strnlen stops
// at the array's end even if no terminator is found.
std::string_view field_text(std::array<char, DmsSignInForm::field_size> const& field)
{
    return std::string_view(field.data(), ::strnlen(field.data(), field.size()));
}

// The labels of the fields, in the order of the credential store's entries.
constexpr std::string_view field_keys[] = { "tools.settings.dms.client_secret", "tools.settings.dms.user_name", "tools.settings.dms.password" };

bool masked_field(std::string_view key, std::array<char, DmsSignInForm::field_size>& field)
{
    auto const label = tr(key);
    // The end pointer is passed because a string_view need not be null-terminated.
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::SetNextItemWidth(-1);
    // The field's id stays the same in every language: the key's last word.
    std::string const id = stdx::concat({ "##dms_", key.substr(key.rfind('.') + 1) });
    // With undo off, a secret deleted from the field cannot be called back by the undo key.
    return platform::text_field(id.c_str(), field, ImGuiInputTextFlags_Password | ImGuiInputTextFlags_NoUndoRedo);
}

}

void DmsSignInForm::wipe()
{
    // A plain memset before destruction may be optimized away as a dead store; OPENSSL_cleanse is
    // not, which matters because the destructor calls this.
    OPENSSL_cleanse(client_secret.data(), client_secret.size());
    OPENSSL_cleanse(username.data(), username.size());
    OPENSSL_cleanse(password.data(), password.size());
}

stdx::ErrorOr<void> store_dms_credentials(platform::CredentialStore& store, dms::CredentialsLoader& loader, std::string_view client_secret, std::string_view username, std::string_view password)
{
    std::string_view const values[] = { client_secret, username, password };
    // The loops below use one index for all three arrays; a fourth entry added to one of them
    // alone stops the build here.
    static_assert(std::size(values) == std::size(dms::Credentials::entry_names));
    static_assert(std::size(values) == std::size(field_keys));
    for (size_t i = 0; i < std::size(values); ++i) {
        // All values are checked before anything is touched: with the password empty, the report
        // names that field and an earlier sign-in stays stored.
        if (values[i].empty())
            return stdx::Report(stdx::concat({ tr("tools.settings.dms.fill_in_every_field"), ": ", tr(field_keys[i]) }));
    }
    loader.forget();
    for (size_t i = 0; i < std::size(values); ++i) {
        auto stored = store.store(dms::Credentials::entry_names[i], values[i]);
        if (stored.is_error()) {
            // Half a sign-in is none: what was stored goes again.
            (void)clear_dms_credentials(store, loader);
            // The store's own error is carried inside the report, so the outcome line can show
            // both. If the second entry fails, all three have been asked to go, including those of
            // an earlier sign-in.
            return stdx::Report(stdx::concat({ tr("tools.settings.dms.not_stored"), ": ", tr(field_keys[i]) }), stored.release_error());
        }
    }
    return {};
}

stdx::ErrorOr<void> clear_dms_credentials(platform::CredentialStore& store, dms::CredentialsLoader& loader)
{
    loader.forget();
    std::optional<stdx::Report> failure;
    static_assert(std::size(dms::Credentials::entry_names) == std::size(field_keys));
    // Goes on after a failure so that as much as possible is removed. If the first and third fail,
    // the second is still removed and the report names the first.
    for (size_t i = 0; i < std::size(field_keys); ++i) {
        auto removed = store.remove(dms::Credentials::entry_names[i]);
        if (removed.is_error() && !failure)
            failure = stdx::Report(stdx::concat({ tr("tools.settings.dms.not_removed"), ": ", tr(field_keys[i]) }), removed.release_error());
    }
    if (failure)
        return std::move(*failure);
    return {};
}

void save_dms_sign_in(DmsSignInForm& form, platform::CredentialStore& store, dms::CredentialsLoader& loader)
{
    // The arguments are views into the form's fields, so storing has to be finished before the
    // wipe.
    auto stored = store_dms_credentials(store, loader, field_text(form.client_secret), field_text(form.username), field_text(form.password));
    // Wiped after a failure as well: the user types the three values again.
    form.wipe();
    // ImGui keeps its own copy of the text being edited, which the form's wipe does not reach.
    platform::wipe_toolkit_text();
    if (stored.is_error())
        form.outcome = stored.error().chain();
    else if (!store.outlives_process())
        form.outcome = tr("tools.settings.credentials_kept_in_memory");
    else
        form.outcome = tr("tools.settings.dms.saved");
}

void clear_dms_sign_in(DmsSignInForm& form, platform::CredentialStore& store, dms::CredentialsLoader& loader)
{
    auto cleared = clear_dms_credentials(store, loader);
    form.wipe();
    platform::wipe_toolkit_text();
    // Either result replaces the previous outcome, so the section does not show a message from an
    // earlier press.
    form.outcome = cleared.is_error() ? cleared.error().chain() : std::string(tr("tools.settings.dms.removed"));
}

void credentials_kept_in_memory_note(std::string_view id)
{
    std::string_view const note = tr("tools.settings.credentials_kept_in_memory");
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The text is passed as an argument with its length, so a percent sign in a translation is not
    // read as a format.
    ImGui::TextWrapped("%.*s", int(note.size()), note.data());
    ImGui::PopStyleColor();
    platform::ItemRects::record_last_item(id);
}

void dms_sign_in_section(PanelTargets const& targets)
{
    // Made on the first draw and kept, since text typed in one frame must still be there in the
    // next.
    if (!targets.tools.dms_sign_in)
        targets.tools.dms_sign_in = std::make_shared<DmsSignInForm>();
    auto& form = *targets.tools.dms_sign_in;
    auto& store = targets.settings.credential_store();
    auto& loader = dms::CredentialsLoader::process();

    // Puts the ids of the section in their own scope; the PopID at the end must be reached on
    // every path.
    ImGui::PushID("dms_sign_in");
    ImGui::Separator();
    auto const title = tr("tools.settings.dms");
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
    if (store.outlives_process()) {
        ImGui::TextWrapped("%s", tr("tools.settings.dms.description").data());
    } else {
        // Without a store that outlives the program, nothing claims one.
        ImGui::TextWrapped("%s", tr("tools.settings.dms.description.in_memory").data());
        credentials_kept_in_memory_note("##dms_kept_in_memory");
    }
    // The form never reads the store: nothing stored is ever shown back.
    masked_field(field_keys[0], form.client_secret);
    masked_field(field_keys[1], form.username);
    masked_field(field_keys[2], form.password);
    // ImGui hides what follows "##"; the suffix keeps this button apart from others with the same
    // label.
    std::string const save = stdx::concat({ tr("menus.file.save"), "##save_sign_in" });
    if (ImGui::Button(save.c_str()))
        save_dms_sign_in(form, store, loader);
    // Recorded under a fixed name, so it can be found whatever language the button shows.
    platform::ItemRects::record_last_item("Save Sign-In");
    ImGui::SameLine();
    std::string const clear = stdx::concat({ tr("tools.settings.dms.clear"), "##clear_sign_in" });
    if (ImGui::Button(clear.c_str()))
        clear_dms_sign_in(form, store, loader);
    platform::ItemRects::record_last_item("Clear Sign-In");
    // Comes after the buttons, so a press shows its result in the same frame; the line stays until
    // the next Save or Clear.
    if (!form.outcome.empty()) {
        ImGui::TextWrapped("%s", form.outcome.c_str());
        platform::ItemRects::record_last_item(form.outcome);
    }
    ImGui::PopID();
}

}
