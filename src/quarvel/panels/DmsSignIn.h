#pragma once

#include "dms/Credentials.h"
#include "platform/CredentialStore.h"
#include "stdx/ErrorOr.h"

#include <array>
#include <string>
#include <string_view>

namespace quarvel::app {

struct PanelTargets;

// The document-management sign-in of the Settings panel: three masked fields whose values go
// to the credential store and never back to the screen.
struct DmsSignInForm {
    static constexpr size_t field_size = 512;
    std::array<char, field_size> client_secret {};
    std::array<char, field_size> username {};
    std::array<char, field_size> password {};
    // What the last Save or Clear came to; never a secret.
    std::string outcome;

    DmsSignInForm() = default;
    DmsSignInForm(DmsSignInForm const&) = delete;
    DmsSignInForm& operator=(DmsSignInForm const&) = delete;
    ~DmsSignInForm() { wipe(); }
    // Overwrites the three fields.
    void wipe();
};

// Stores the three entries, each required; the loader forgets what it had, so the next matter
// signs in with them. A store that fails part way is cleared again.
stdx::ErrorOr<void> store_dms_credentials(platform::CredentialStore&, dms::CredentialsLoader&, std::string_view client_secret, std::string_view username, std::string_view password);
// Removes the three entries.
stdx::ErrorOr<void> clear_dms_credentials(platform::CredentialStore&, dms::CredentialsLoader&);

// Save and Clear act on the form: the fields are wiped either way.
void save_dms_sign_in(DmsSignInForm&, platform::CredentialStore&, dms::CredentialsLoader&);
void clear_dms_sign_in(DmsSignInForm&, platform::CredentialStore&, dms::CredentialsLoader&);

// Says that secrets live only until the program closes (no credential store is running); the
// line is recorded under `id` for input scripts.
void credentials_kept_in_memory_note(std::string_view id);

// Draws the section; the Settings panel's body calls it.
void dms_sign_in_section(PanelTargets const&);

}
