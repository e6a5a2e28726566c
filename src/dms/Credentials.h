#pragma once

#include "platform/CredentialStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace quarvel::dms {

// The user's sign-in to the document-management service, read from the credential store.
// Never written to a log, an error or a file.
struct Credentials {
    std::string imanage_client_secret;
    std::string imanage_username;
    std::string imanage_password;

    // The entry names in the store, in the order they are checked.
    static constexpr char const* entry_names[] = { "imanage_client_secret", "imanage_username", "imanage_password" };
};

struct CredentialsError {
    // An entry is absent: its name.
    struct MissingValue {
        std::string key;
    };
    // The store failed otherwise: its message.
    struct Custom {
        std::string message;
    };
    std::variant<MissingValue, Custom> kind;

    std::string message() const;
};

// Loads the credentials once and keeps them; a failed load is not kept, so the next use
// tries again. Concurrent first uses wait for the one load.
class CredentialsLoader {
public:
    using Loaded = std::variant<std::shared_ptr<Credentials const>, CredentialsError>;

    Loaded get(platform::CredentialStore&);

    // The one loader of the process.
    static CredentialsLoader& process();
    // Drops what was loaded: the next use reads the store again (the user signed in anew).
    void forget();

private:
    std::mutex m_mutex;
    std::shared_ptr<Credentials const> m_loaded;
};

}
