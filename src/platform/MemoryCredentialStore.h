/*
 * Backs the credential store interface with a map in process memory and one mutex that guards it.
 */
#pragma once

#include "platform/CredentialStore.h"

#include <map>
#include <mutex>

namespace quarvel::platform {

// Secrets kept for the life of the process only.
class MemoryCredentialStore final : public CredentialStore {
public:
    stdx::ErrorOr<void> store(std::string_view name, std::string_view secret) override;
    stdx::ErrorOr<std::optional<std::string>> load(std::string_view name) override;
    stdx::ErrorOr<void> remove(std::string_view name) override;
    bool outlives_process() const override { return false; }

private:
    std::mutex m_mutex;
    // The transparent std::less<> lets find() take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> m_secrets;
};

}
