#include "quarvel/panels/DmsSignIn.h"

#include "platform/Controls.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitTextWipe.h"
#include "quarvel/Application.h"
#include "stdx/Concat.h"

#include <imgui.h>
#include <openssl/crypto.h>

#include <cstring>

namespace quarvel::app {

namespace {

std::string_view field_text(std::array<char, DmsSignInForm::field_size> const& field)
{
    return std::string_view(field.data(), ::strnlen(field.data(), field.size()));
}

bool masked_field(char const* label, std::array<char, DmsSignInForm::field_size>& field)
{
    ImGui::TextUnformatted(label);
    ImGui::SetNextItemWidth(-1);
    std::string const id = stdx::concat({ "##dms_", label });
    return platform::text_field(id.c_str(), field, ImGuiInputTextFlags_Password | ImGuiInputTextFlags_NoUndoRedo);
}

}

void DmsSignInForm::wipe()
{
    OPENSSL_cleanse(client_secret.data(), client_secret.size());
    OPENSSL_cleanse(username.data(), username.size());
    OPENSSL_cleanse(password.data(), password.size());
}

stdx::ErrorOr<void> store_dms_credentials(platform::CredentialStore& store, dms::CredentialsLoader& loader, std::string_view client_secret, std::string_view username, std::string_view password)
{
    std::string_view const values[] = { client_secret, username, password };
    static_assert(std::size(values) == std::size(dms::Credentials::entry_names));
    for (size_t i = 0; i < std::size(values); ++i) {
        if (values[i].empty())
            return stdx::Report(stdx::concat({ "Fill in every field: ", dms::Credentials::entry_names[i], " is empty." }));
    }
    loader.forget();
    for (size_t i = 0; i < std::size(values); ++i) {
        auto stored = store.store(dms::Credentials::entry_names[i], values[i]);
        if (stored.is_error()) {
            // Half a sign-in is none: what was stored goes again.
            (void)clear_dms_credentials(store, loader);
            return stdx::Report(stdx::concat({ "The credential store did not take ", dms::Credentials::entry_names[i] }), stored.release_error());
        }
    }
    return {};
}

stdx::ErrorOr<void> clear_dms_credentials(platform::CredentialStore& store, dms::CredentialsLoader& loader)
{
    loader.forget();
    std::optional<stdx::Report> failure;
    for (auto const* name : dms::Credentials::entry_names) {
        auto removed = store.remove(name);
        if (removed.is_error() && !failure)
            failure = stdx::Report(stdx::concat({ "The credential store did not remove ", name }), removed.release_error());
    }
    if (failure)
        return std::move(*failure);
    return {};
}

void save_dms_sign_in(DmsSignInForm& form, platform::CredentialStore& store, dms::CredentialsLoader& loader)
{
    auto stored = store_dms_credentials(store, loader, field_text(form.client_secret), field_text(form.username), field_text(form.password));
    form.wipe();
    platform::wipe_toolkit_text();
    form.outcome = stored.is_error() ? stored.error().chain() : std::string("Saved in the credential store.");
}

void clear_dms_sign_in(DmsSignInForm& form, platform::CredentialStore& store, dms::CredentialsLoader& loader)
{
    auto cleared = clear_dms_credentials(store, loader);
    form.wipe();
    platform::wipe_toolkit_text();
    form.outcome = cleared.is_error() ? cleared.error().chain() : std::string("Removed from the credential store.");
}

void dms_sign_in_section(Application& application)
{
    if (!application.dms_sign_in)
        application.dms_sign_in = std::make_shared<DmsSignInForm>();
    auto& form = *application.dms_sign_in;
    auto& store = application.settings.credential_store();
    auto& loader = dms::CredentialsLoader::process();

    ImGui::PushID("dms_sign_in");
    ImGui::Separator();
    ImGui::TextUnformatted("Document management");
    ImGui::TextWrapped("Sign-in for Open Matter. The values are kept in the system's credential store and are never shown again.");
    // The form never reads the store: nothing stored is ever shown back.
    masked_field("Client secret", form.client_secret);
    masked_field("User name", form.username);
    masked_field("Password", form.password);
    if (ImGui::Button("Save"))
        save_dms_sign_in(form, store, loader);
    platform::ItemRects::record_last_item("Save Sign-In");
    ImGui::SameLine();
    if (ImGui::Button("Clear"))
        clear_dms_sign_in(form, store, loader);
    platform::ItemRects::record_last_item("Clear Sign-In");
    if (!form.outcome.empty())
        ImGui::TextWrapped("%s", form.outcome.c_str());
    ImGui::PopID();
}

}
