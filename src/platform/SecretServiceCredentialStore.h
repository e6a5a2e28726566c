#pragma once

#include "platform/CredentialStore.h"

namespace quarvel::platform {

// Secrets in the desktop's Secret Service (libsecret), as passwords of the schema
// "com.Quarvel-Zivoz.quarvel.Secret" with the attribute "name".
class SecretServiceCredentialStore final : public CredentialStore {
public:
    // Whether a Secret Service owns its name on the session bus (or can be started there).
    // Asks nothing when no session bus is configured, so no bus is ever launched.
    static bool is_available();

    stdx::ErrorOr<void> store(std::string_view name, std::string_view secret) override;
    stdx::ErrorOr<std::optional<std::string>> load(std::string_view name) override;
    stdx::ErrorOr<void> remove(std::string_view name) override;
};

}
