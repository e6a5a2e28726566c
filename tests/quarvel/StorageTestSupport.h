#pragma once

#include "platform/MemoryCredentialStore.h"
#include "quarvel/storage/SettingsFile.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quarvel::test {

// A memory store that counts the calls made to it.
class CountingCredentialStore final : public platform::CredentialStore {
public:
    stdx::ErrorOr<void> store(std::string_view name, std::string_view secret) override
    {
        ++stores;
        return m_inner.store(name, secret);
    }
    stdx::ErrorOr<std::optional<std::string>> load(std::string_view name) override
    {
        ++loads;
        return m_inner.load(name);
    }
    stdx::ErrorOr<void> remove(std::string_view name) override
    {
        ++removes;
        return m_inner.remove(name);
    }

    int stores { 0 };
    int loads { 0 };
    int removes { 0 };

private:
    platform::MemoryCredentialStore m_inner;
};

// A settings file in its own directory whose printed lines are kept.
struct SettingsFixture {
    TemporaryDirectory directory { "quarvel-settings" };
    CountingCredentialStore credentials;
    std::vector<std::string> printed;
    app::SettingsFile file { directory.string(), credentials, [this](std::string_view line) { printed.emplace_back(line); } };

    std::filesystem::path data_json() const { return directory.path() / "data.json"; }
};

}
