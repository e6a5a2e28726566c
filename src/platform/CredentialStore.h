#pragma once

#include "stdx/ErrorOr.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

// Where the program keeps its secrets, never in a plain file. Entries are named by the caller.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Replaces what was stored under the name.
    virtual stdx::ErrorOr<void> store(std::string_view name, std::string_view secret) = 0;
    // Nothing when no secret is stored under the name.
    virtual stdx::ErrorOr<std::optional<std::string>> load(std::string_view name) = 0;
    // Removing a name that holds nothing is no error.
    virtual stdx::ErrorOr<void> remove(std::string_view name) = 0;
    // Whether what is stored is still there after the program closes: a system store's is,
    // the memory store's is not.
    virtual bool outlives_process() const { return true; }

    // The Secret Service when one answers on the session bus, else a store in process memory.
    static std::unique_ptr<CredentialStore> open_default();
};

}
